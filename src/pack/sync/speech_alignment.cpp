#include "pack/sync/speech_alignment.h"

#include <algorithm>
#include <numeric>

#include "pack/sync/frame_rate_stretches.h"
#include "pack/sync/lag_correlation.h"
#include "pack/sync/piece_choice.h"
#include "pack/sync/speech_detector.h"
#include "pack/sync/spoken_cues.h"

namespace varneth::pack {
namespace {

constexpr std::int64_t kFrameMs = 10;
// Releases differ by a recap, a cold open, studio cards: minutes, never a quarter of an hour.
constexpr std::int64_t kRangeFrames = 10 * 60 * 100;
// A cue start within 80 ms of a detected onset counts, the nearer the more.
constexpr int kOnsetReach = 8;
// An onset that meets a cue's start weighs half a cue's length of covered speech.
constexpr double kOnsetWeight = 0.5;
// A stretch must bring 15 points more of the spoken time onto speech than the best fit without
// it: a true 25 -> 23.976 drifts 2.5 s a minute and loses far more than that unstretched, while
// a false 0.96 or 1.04 stretch that fits one stretch of a film by luck gains a few points at most.
constexpr double kStretchGain = 0.15;
// Candidate offsets for the pieces: the strongest peaks, at least 2 s apart.
constexpr std::size_t kCandidates = 8;
constexpr std::int64_t kPeakSeparation = 200;
// A split must bring 5 s more of spoken time onto speech (onsets counted alike): a cut or a recap
// moves minutes of lines, while a few lines under loud music may find speech anywhere by chance.
constexpr double kSplitPenaltyFrames = 500;
static_assert(kCandidates <= kMaxPieceCandidates);
// Each piece's offset is refined within ±0.5 s of its peak on its own cues.
constexpr std::int64_t kRefineFrames = 50;
// Refused when neither the spoken time on speech nor the starts on onsets come 35% of the way
// from chance to a perfect fit: a subtitle of another episode, with the best of its offsets and
// splits, reaches about 30% and 15%; a true fit 55% and 60% on made speech, as far on real.
constexpr double kMinLift = 0.35;
// Refused when the spoken time gains under 5 points and the starts under 10: then the timing as
// it is fits as well (a subtitle already in time), and a map that changes it would be a guess.
constexpr double kMinGain = 0.05;
constexpr double kMinStartsGain = 0.10;

struct Cue {
    std::int64_t startMs, endMs;  // as in the subtitle
    bool firstAtStart;            // the first cue of those that start together
};

struct Stretch {
    std::optional<FrameRateChange> change;
    std::int64_t Scale(std::int64_t ms) const { return change ? ScaleTime(ms, *change) : ms; }
};

// The video's side: speech per frame, its running count, and its onsets spread a little.
struct VideoSpeech {
    std::vector<float> mask, onsets;
    std::vector<std::int64_t> covered;  // speech frames before each frame
    std::int64_t frames = 0;
    std::int64_t speech = 0;

    explicit VideoSpeech(std::span<const std::uint8_t> detected)
        : mask(detected.size()), onsets(detected.size()), covered(detected.size() + 1) {
        frames = static_cast<std::int64_t>(detected.size());
        const auto speechAt = [&](std::size_t t) {
            return (detected[t] & SpeechDetector::kSpeech) != 0;
        };
        for (std::size_t t = 0; t < detected.size(); ++t) {
            mask[t] = speechAt(t) ? 1.0f : 0.0f;
            covered[t + 1] = covered[t] + (speechAt(t) ? 1 : 0);
        }
        for (std::size_t t = 0; t < detected.size(); ++t) {
            // Speech begins, or a phrase within it.
            bool onset = speechAt(t) && (t == 0 || !speechAt(t - 1));
            if (!onset && (detected[t] & SpeechDetector::kPhraseBegins))
                for (std::size_t j = t; j < std::min(t + kOnsetReach, detected.size()); ++j)
                    onset = onset || speechAt(j);
            if (!onset)
                continue;
            for (int d = -kOnsetReach; d <= kOnsetReach; ++d) {
                const auto at = static_cast<std::int64_t>(t) + d;
                if (at >= 0 && at < frames)
                    onsets[static_cast<std::size_t>(at)] =
                        std::max(onsets[static_cast<std::size_t>(at)],
                                 1.0f - static_cast<float>(std::abs(d)) / (kOnsetReach + 1));
            }
        }
        speech = covered.back();
    }

    // Speech frames within [from, to).
    std::int64_t Covered(std::int64_t from, std::int64_t to) const {
        from = std::clamp<std::int64_t>(from, 0, frames);
        to = std::clamp<std::int64_t>(to, 0, frames);
        return to > from
                   ? covered[static_cast<std::size_t>(to)] - covered[static_cast<std::size_t>(from)]
                   : 0;
    }
    float OnsetAt(std::int64_t frame) const {
        return frame >= 0 && frame < frames ? onsets[static_cast<std::size_t>(frame)] : 0.0f;
    }
};

// One cue's frames under a stretch.
struct CueFrames {
    std::int64_t start, end;
    bool onset;
};

std::vector<CueFrames> Frames(const std::vector<Cue>& cues, const Stretch& stretch) {
    std::vector<CueFrames> frames;
    frames.reserve(cues.size());
    for (const Cue& cue : cues)
        frames.push_back({stretch.Scale(cue.startMs) / kFrameMs,
                          std::max(stretch.Scale(cue.endMs) / kFrameMs,
                                   stretch.Scale(cue.startMs) / kFrameMs + 1),
                          cue.firstAtStart});
    return frames;
}

// The score of one cue at a lag, in frames: spoken time on speech, and its start on an onset.
double CueScore(const CueFrames& cue, std::int64_t lag, const VideoSpeech& video,
                double onsetFrames) {
    double score = static_cast<double>(video.Covered(cue.start + lag, cue.end + lag));
    if (cue.onset)
        score += onsetFrames * video.OnsetAt(cue.start + lag);
    return score;
}

// Share of the cue starts on an onset when cue i moves by lags[i].
double Starts(const std::vector<CueFrames>& cues, const std::vector<std::int64_t>& lags,
              const VideoSpeech& video) {
    double starts = 0, hits = 0;
    for (std::size_t i = 0; i < cues.size(); ++i)
        if (cues[i].onset) {
            ++starts;
            hits += video.OnsetAt(cues[i].start + lags[i]) > 0;
        }
    return starts > 0 ? hits / starts : 0;
}

double Lift(double score, double chance) {
    return chance < 1 ? (score - chance) / (1 - chance) : 0;
}

// Share of the spoken time on speech when cue i moves by lags[i].
double Fit(const std::vector<CueFrames>& cues, const std::vector<std::int64_t>& lags,
           const VideoSpeech& video) {
    std::int64_t total = 0, covered = 0;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        total += cues[i].end - cues[i].start;
        covered += video.Covered(cues[i].start + lags[i], cues[i].end + lags[i]);
    }
    return total > 0 ? static_cast<double>(covered) / static_cast<double>(total) : 0;
}

// The stretches are told apart at 40 ms a frame, four times cheaper than at 10 ms: a stretch that
// is right wins by seconds of spoken time, not by a frame.
constexpr std::int64_t kCoarse = 4;

// The video's signals at 1 / kCoarse of the frames: the mask's mean, the onsets' maximum.
std::pair<std::vector<float>, std::vector<float>> Coarse(const VideoSpeech& video) {
    const auto length = static_cast<std::size_t>((video.frames + kCoarse - 1) / kCoarse);
    std::vector<float> mask(length, 0.0f), onsets(length, 0.0f);
    for (std::size_t t = 0; t < video.mask.size(); ++t) {
        mask[t / kCoarse] += video.mask[t] / kCoarse;
        onsets[t / kCoarse] = std::max(onsets[t / kCoarse], video.onsets[t]);
    }
    return {std::move(mask), std::move(onsets)};
}

// Σ mask·videoMask + onsetFrames · Σ onsets·videoOnsets for every lag, the cues taken at
// 1 / `step` of their frames.
std::vector<float> Correlate(const std::vector<CueFrames>& cues, LagCorrelation& correlation,
                             std::int64_t step, double onsetFrames) {
    const auto frames = static_cast<std::int64_t>(correlation.subtitleFrames());
    std::int64_t lastEnd = 0;  // a long cue may end after those that start later
    for (const CueFrames& cue : cues)
        lastEnd = std::max(lastEnd, cue.end);
    const std::int64_t length = std::min(frames, lastEnd / step + 1);
    std::vector<float> mask(static_cast<std::size_t>(length), 0.0f);
    std::vector<float> onsets(static_cast<std::size_t>(length), 0.0f);
    const float share = 1.0f / static_cast<float>(step);
    for (const CueFrames& cue : cues) {
        for (std::int64_t t = std::max<std::int64_t>(cue.start, 0);
             t < std::min(cue.end, length * step); ++t)
            mask[static_cast<std::size_t>(t / step)] += share;
        if (cue.onset && cue.start >= 0 && cue.start / step < length)
            onsets[static_cast<std::size_t>(cue.start / step)] = 1.0f;
    }
    // Cues that overlap cover their time once.
    for (float& m : mask)
        m = std::min(m, 1.0f);
    return correlation.Correlate(mask, onsets, 1.0f, static_cast<float>(onsetFrames));
}

// The share of spoken time on speech at the best coarse lag, made exact within a coarse frame.
double CoarseFit(const std::vector<CueFrames>& cues, LagCorrelation& coarse,
                 const VideoSpeech& video, double onsetFrames) {
    const std::vector<float> byLag = Correlate(cues, coarse, kCoarse, onsetFrames);
    const auto best = std::max_element(byLag.begin(), byLag.end());
    const std::int64_t lag = ((best - byLag.begin()) - kRangeFrames / kCoarse) * kCoarse;
    double fit = 0;
    for (std::int64_t near = lag - kCoarse; near <= lag + kCoarse; ++near)
        fit = std::max(fit, Fit(cues, std::vector<std::int64_t>(cues.size(), near), video));
    return fit;
}

std::vector<std::int64_t> Peaks(const std::vector<float>& byLag) {
    std::vector<std::int64_t> order(byLag.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
        return byLag[static_cast<std::size_t>(a)] > byLag[static_cast<std::size_t>(b)];
    });
    std::vector<std::int64_t> peaks;
    for (std::int64_t index : order) {
        if (peaks.size() == kCandidates)
            break;
        const std::int64_t lag = index - kRangeFrames;
        if (std::none_of(peaks.begin(), peaks.end(),
                         [&](std::int64_t p) { return std::abs(p - lag) < kPeakSeparation; }))
            peaks.push_back(lag);
    }
    return peaks;
}

}  // namespace

SyncResult AlignToSpeech(const SubtitleDocument& document,
                         std::span<const std::uint8_t> speechFrames) {
    SyncResult result;
    const std::vector<char> spoken = SpokenCues(document);
    std::vector<Cue> cues;
    for (std::size_t i = 0; i < document.cues.size(); ++i)
        if (spoken[i])
            cues.push_back({document.cues[i].startMs, document.cues[i].endMs, true});
    std::stable_sort(cues.begin(), cues.end(),
                     [](const Cue& a, const Cue& b) { return a.startMs < b.startMs; });
    for (std::size_t i = 1; i < cues.size(); ++i)
        cues[i].firstAtStart = cues[i].startMs != cues[i - 1].startMs;
    result.spokenCues = cues.size();
    if (cues.empty()) {
        result.refusal = SyncRefusal::NoSpokenLines;
        return result;
    }
    const VideoSpeech video(speechFrames);
    if (video.speech == 0) {
        result.refusal = SyncRefusal::NoReference;
        return result;
    }
    result.chance = static_cast<double>(video.speech) / static_cast<double>(video.frames);

    const std::vector<CueFrames> plain = Frames(cues, {});
    std::int64_t spokenFrames = 0, onsetCount = 0;
    for (const CueFrames& cue : plain) {
        spokenFrames += cue.end - cue.start;
        onsetCount += cue.onset;
    }
    const double onsetFrames = kOnsetWeight * static_cast<double>(spokenFrames) /
                               static_cast<double>(std::max<std::int64_t>(onsetCount, 1));
    result.scoreBefore = Fit(plain, std::vector<std::int64_t>(cues.size(), 0), video);
    result.startsBefore = Starts(plain, std::vector<std::int64_t>(cues.size(), 0), video);
    result.startsChance =
        static_cast<double>(std::count_if(video.onsets.begin(), video.onsets.end(),
                                          [](float o) { return o > 0; })) /
        static_cast<double>(video.frames);

    Stretch stretch;
    {
        const auto [mask, onsets] = Coarse(video);
        LagCorrelation coarse(mask, onsets, kRangeFrames / kCoarse);
        const double unstretched = CoarseFit(plain, coarse, video, onsetFrames);
        double chosen = unstretched;
        for (const auto& change : FrameRateStretches()) {
            if (!change)
                continue;
            const Stretch candidate{change};
            const double fit = CoarseFit(Frames(cues, candidate), coarse, video, onsetFrames);
            if (fit >= unstretched + kStretchGain && fit > chosen) {
                chosen = fit;
                stretch = candidate;
            }
        }
    }
    const std::vector<CueFrames> frames = Frames(cues, stretch);
    LagCorrelation correlation(video.mask, video.onsets, kRangeFrames);
    const std::vector<std::int64_t> candidates =
        Peaks(Correlate(frames, correlation, 1, onsetFrames));
    const std::vector<std::size_t> pick = ChoosePieces(
        frames.size(), candidates.size(), kSplitPenaltyFrames,
        [&](std::size_t i, std::size_t c) {
            return CueScore(frames[i], candidates[c], video, onsetFrames);
        },
        // Cues that start together (a bilingual pair, a line in two styles) move as one.
        [&](std::size_t i) { return frames[i].start != frames[i - 1].start; });

    // The pieces, each refined on its own cues.
    std::vector<std::int64_t> lags(cues.size());
    for (std::size_t first = 0; first < cues.size();) {
        std::size_t last = first;
        while (last + 1 < cues.size() && pick[last + 1] == pick[first])
            ++last;
        const std::int64_t peak = candidates[pick[first]];
        std::int64_t bestLag = peak;
        double bestScore = -1;
        for (std::int64_t lag = peak - kRefineFrames; lag <= peak + kRefineFrames; ++lag) {
            double score = 0;
            for (std::size_t i = first; i <= last; ++i)
                score += CueScore(frames[i], lag, video, onsetFrames);
            // Ties go to the lag nearest the peak, so that a flat top is taken in its middle.
            if (score > bestScore ||
                (score == bestScore && std::abs(lag - peak) < std::abs(bestLag - peak))) {
                bestScore = score;
                bestLag = lag;
            }
        }
        std::fill(lags.begin() + static_cast<std::ptrdiff_t>(first),
                  lags.begin() + static_cast<std::ptrdiff_t>(last) + 1, bestLag);
        first = last + 1;
    }

    result.map.frameRate = stretch.change;
    result.map.offsetMs = lags[0] * kFrameMs;
    for (std::size_t i = 1; i < cues.size(); ++i)
        if (lags[i] != lags[i - 1])
            result.map.splits.push_back({cues[i].startMs, lags[i] * kFrameMs});
    result.scoreAfter = Fit(frames, lags, video);

    result.startsAfter = Starts(frames, lags, video);

    if (std::max(Lift(result.scoreAfter, result.chance),
                 Lift(result.startsAfter, result.startsChance)) < kMinLift)
        result.refusal = SyncRefusal::PoorFit;
    else if (result.scoreAfter < result.scoreBefore + kMinGain &&
             result.startsAfter < result.startsBefore + kMinStartsGain)
        result.refusal = SyncRefusal::SmallGain;
    return result;
}

}  // namespace varneth::pack
