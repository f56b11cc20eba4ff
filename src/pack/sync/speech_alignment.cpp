#include "pack/sync/speech_alignment.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "pack/sync/frame_rate_stretches.h"
#include "pack/sync/lag_correlation.h"
#include "pack/sync/piece_choice.h"
#include "pack/sync/speech_evidence.h"
#include "pack/sync/spoken_cues.h"

namespace varneth::pack {
namespace {

constexpr std::int64_t kFrameMs = 10;
// Releases differ by a recap, a cold open, studio cards: minutes, never a quarter of an hour.
constexpr std::int64_t kRangeFrames = 10 * 60 * 100;
// An end weighs half a start: a release holds a line on screen a little past its words.
constexpr double kEndWeight = 0.5;
// A cue wholly on speech, where chance puts it on none, weighs half a start.
constexpr double kMaskShare = 0.5;
// A cue's end is a mark where a pause of 150 ms or more follows it in the subtitle.
constexpr std::int64_t kPauseFrames = 15;
// Candidate offsets for the pieces: the strongest peaks, at least 2 s apart.
constexpr std::size_t kCandidates = 8;
constexpr std::int64_t kPeakSeparation = 200;
static_assert(kCandidates <= kMaxPieceCandidates);
// A split must bring the evidence of six cue starts more: a cut or a recap moves minutes of
// lines, while a few lines may meet onsets anywhere by chance.
constexpr double kSplitPenalty = 6.0;
// Each piece's offset is refined within ±0.5 s of its peak on its own cues.
constexpr std::int64_t kRefineFrames = 50;
// A rival map counts the cues it puts more than 0.3 s from where the chosen one does; the
// strongest offsets of each stretch, 0.3 s apart, are the rivals weighed.
constexpr std::int64_t kRivalFrames = 30;
constexpr std::size_t kRivalPeaks = 6;
// The chosen map must hold 1.5 times the evidence of its best rival. Measured on the real
// recordings: a clean reading's right map stands 2.1-2.4 times above the next, a joined episode's
// 1.4-1.5; wrong maps (another recording's subtitle, music alone, a talk whose cues start
// mid-phrase) 0.6-1.4. A refusal is better than a wrong map, so the line sits above the wrong.
constexpr double kClarity = 1.5;
// And evidence worth three cue starts at least: a subtitle of two lines tells nothing sure.
constexpr double kMinEvidence = 3.0;
// A stretch must explain the cues this much better than the best map without it, splits and all.
constexpr double kStretchWin = 1.2;
// A map that moves no cue start by more than this leaves the subtitle as it is.
constexpr std::int64_t kInTimeMs = 100;

struct Cue {
    std::int64_t startMs, endMs;
    bool onset;    // the first of the cues that start together
    bool endMark;  // a pause follows it
};

struct Stretch {
    std::optional<FrameRateChange> change;
    std::int64_t Scale(std::int64_t ms) const { return change ? ScaleTime(ms, *change) : ms; }
};

struct CueFrames {
    std::int64_t start, end;
    bool onset, endMark;
};

std::vector<CueFrames> Frames(const std::vector<Cue>& cues, const Stretch& stretch) {
    std::vector<CueFrames> frames;
    frames.reserve(cues.size());
    for (const Cue& cue : cues) {
        const std::int64_t start = stretch.Scale(cue.startMs) / kFrameMs;
        frames.push_back({start, std::max(stretch.Scale(cue.endMs) / kFrameMs, start + 1),
                          cue.onset, cue.endMark});
    }
    return frames;
}

// The weights of one fit: the mask's per frame, so that a cue of average length weighs
// kMaskShare.
struct Weights {
    double mask = 0;
};

// One cue's evidence at a lag, above what a cue placed at random would meet.
double CueEvidence(const CueFrames& cue, std::int64_t lag, const SpeechEvidence& video,
                   const Weights& w) {
    double e = 0;
    if (cue.onset && video.Inside(cue.start + lag))
        e += video.OnsetAt(cue.start + lag) - video.onsetMean;
    if (cue.endMark && video.Inside(cue.end + lag))
        e += kEndWeight * (video.EndAt(cue.end + lag) - video.endMean);
    const std::int64_t from = std::clamp<std::int64_t>(cue.start + lag, 0, video.frames);
    const std::int64_t to = std::clamp<std::int64_t>(cue.end + lag, 0, video.frames);
    e += w.mask * (static_cast<double>(video.Covered(from, to)) -
                   video.maskMean * static_cast<double>(to - from));
    return e;
}

// The subtitle's signals under one stretch, as the correlation takes them.
struct SubtitleSignals {
    std::vector<float> mask, starts, ends;

    SubtitleSignals(const std::vector<CueFrames>& cues, std::size_t longest) {
        std::int64_t lastEnd = 0;  // a long cue may end after those that start later
        for (const CueFrames& cue : cues)
            lastEnd = std::max(lastEnd, cue.end + 1);
        const auto length = std::min<std::int64_t>(static_cast<std::int64_t>(longest), lastEnd);
        mask.assign(static_cast<std::size_t>(length), 0.0f);
        starts.assign(static_cast<std::size_t>(length), 0.0f);
        ends.assign(static_cast<std::size_t>(length), 0.0f);
        for (const CueFrames& cue : cues) {
            for (std::int64_t t = std::max<std::int64_t>(cue.start, 0);
                 t < std::min(cue.end, length); ++t)
                mask[static_cast<std::size_t>(t)] = 1.0f;  // overlapping cues count once
            if (cue.onset && cue.start >= 0 && cue.start < length)
                starts[static_cast<std::size_t>(cue.start)] = 1.0f;
            if (cue.endMark && cue.end >= 0 && cue.end < length)
                ends[static_cast<std::size_t>(cue.end)] = 1.0f;
        }
    }
};

// How many of `marks` (frames, in order) land inside the video at a lag.
double MarksInside(const std::vector<std::int64_t>& marks, std::int64_t lag, std::int64_t frames) {
    return static_cast<double>(std::lower_bound(marks.begin(), marks.end(), frames - lag) -
                               std::lower_bound(marks.begin(), marks.end(), -lag));
}

// What the correlation over the lags needs of the video: its length, what chance meets, the range.
struct VideoSide {
    std::int64_t frames = 0;
    double maskMean = 0, onsetMean = 0, endMean = 0;
    std::int64_t range = kRangeFrames;
};

VideoSide SideOf(const SpeechEvidence& video) {
    return {video.frames, video.maskMean, video.onsetMean, video.endMean, kRangeFrames};
}

constexpr std::int64_t kCoarse = 4;

// The video's signals at 1 / kCoarse of the frames: speech as its mean, boundaries as their peak.
struct CoarseVideo {
    std::vector<float> mask, onsets, ends;
    VideoSide side;

    explicit CoarseVideo(const SpeechEvidence& video) {
        const auto length = static_cast<std::size_t>((video.frames + kCoarse - 1) / kCoarse);
        mask.assign(length, 0.0f);
        onsets.assign(length, 0.0f);
        ends.assign(length, 0.0f);
        for (std::size_t t = 0; t < video.mask.size(); ++t) {
            mask[t / kCoarse] += video.mask[t] / kCoarse;
            onsets[t / kCoarse] = std::max(onsets[t / kCoarse], video.onsets[t]);
            ends[t / kCoarse] = std::max(ends[t / kCoarse], video.ends[t]);
        }
        const auto mean = [&](const std::vector<float>& v) {
            double sum = 0;
            for (float x : v)
                sum += x;
            return length > 0 ? sum / static_cast<double>(length) : 0.0;
        };
        side = {static_cast<std::int64_t>(length), mean(mask), mean(onsets), mean(ends),
                kRangeFrames / kCoarse};
    }
};

// The evidence of one offset for all the cues, for every lag: index lag + range. What a
// placement at random would meet is taken off, counted over the cues that land in the video.
std::vector<float> EvidenceByLag(const std::vector<CueFrames>& cues, LagCorrelation& correlation,
                                 const VideoSide& video, const Weights& w) {
    std::vector<float> maskSum;  // the cue time before each frame; exact below 2^24 frames
    std::vector<float> byLag;
    {
        const SubtitleSignals s(cues, correlation.subtitleFrames());
        const float weights[] = {static_cast<float>(w.mask), 1.0f, static_cast<float>(kEndWeight)};
        byLag = correlation.Correlate({s.mask, s.starts, s.ends}, weights);
        maskSum.assign(s.mask.size() + 1, 0.0f);
        for (std::size_t t = 0; t < s.mask.size(); ++t)
            maskSum[t + 1] = maskSum[t] + s.mask[t];
    }
    std::vector<std::int64_t> starts, ends;
    const auto limit = static_cast<std::int64_t>(maskSum.size()) - 1;
    for (const CueFrames& cue : cues) {
        if (cue.onset && cue.start >= 0 && cue.start < limit)
            starts.push_back(cue.start);
        if (cue.endMark && cue.end >= 0 && cue.end < limit)
            ends.push_back(cue.end);
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    for (std::int64_t lag = -video.range; lag <= video.range; ++lag) {
        const std::int64_t from = std::clamp<std::int64_t>(-lag, 0, limit);
        const std::int64_t to = std::clamp<std::int64_t>(video.frames - lag, 0, limit);
        const double time = to > from ? maskSum[static_cast<std::size_t>(to)] -
                                            maskSum[static_cast<std::size_t>(from)]
                                      : 0.0;
        const double chance = w.mask * video.maskMean * time +
                              video.onsetMean * MarksInside(starts, lag, video.frames) +
                              kEndWeight * video.endMean * MarksInside(ends, lag, video.frames);
        byLag[static_cast<std::size_t>(lag + video.range)] -= static_cast<float>(chance);
    }
    return byLag;
}

// The strongest lags, each at least `separation` from the others: the best, then the best
// outside its reach, and so on (a few passes over the lags, no sort of them all).
std::vector<std::int64_t> Peaks(const std::vector<float>& byLag, std::size_t count,
                                std::int64_t separation, std::int64_t range = kRangeFrames) {
    std::vector<std::int64_t> peaks;
    while (peaks.size() < count) {
        std::int64_t best = -1;
        for (std::size_t index = 0; index < byLag.size(); ++index) {
            const auto lag = static_cast<std::int64_t>(index) - range;
            if ((best < 0 || byLag[index] > byLag[static_cast<std::size_t>(best)]) &&
                std::none_of(peaks.begin(), peaks.end(),
                             [&](std::int64_t p) { return std::abs(p - lag) < separation; }))
                best = static_cast<std::int64_t>(index);
        }
        if (best < 0)
            break;
        peaks.push_back(best - range);
    }
    return peaks;
}

// A map under one stretch: a lag per cue, and its evidence net of the splits' penalty.
struct Fit {
    Stretch stretch;
    std::vector<CueFrames> frames;
    std::vector<std::int64_t> lags;
    double evidence = 0;
    std::vector<float> byLag;              // single offsets, for the rivals
    double weakestPiece = 1e300;           // how clearly the least clear piece wins on its own cues
    std::vector<std::int64_t> rivalPeaks;  // its strongest single offsets, 0.3 s apart
    std::int64_t peakSlack = 0;            // frames either way the peaks may be off (coarse)
};

// The fit with splits where each piece wins clearly on its own cues; else the one without: a
// piece that wins by a hair is a few lines finding onsets by chance, not a cut.
Fit FitMap(const std::vector<Cue>& cues, const Fit& single, const SpeechEvidence& video,
           const Weights& w);

Fit FitPieces(const std::vector<Cue>& cues, const Stretch& stretch, std::vector<float> byLag,
              const SpeechEvidence& video, const Weights& w, bool splits) {
    Fit fit{stretch,
            Frames(cues, stretch),
            std::vector<std::int64_t>(cues.size()),
            0,
            std::move(byLag),
            1e300,
            {},
            0};
    const std::vector<std::int64_t> candidates = Peaks(fit.byLag, kCandidates, kPeakSeparation);
    const std::vector<std::size_t> pick = ChoosePieces(
        fit.frames.size(), splits ? candidates.size() : 1, kSplitPenalty,
        [&](std::size_t i, std::size_t c) {
            return CueEvidence(fit.frames[i], candidates[c], video, w);
        },
        // Cues that start together (a bilingual pair, a line in two styles) move as one.
        [&](std::size_t i) { return fit.frames[i].start != fit.frames[i - 1].start; });
    for (std::size_t first = 0; first < cues.size();) {
        std::size_t last = first;
        while (last + 1 < cues.size() && pick[last + 1] == pick[first])
            ++last;
        const std::int64_t peak = candidates[pick[first]];
        std::int64_t bestLag = peak;
        double bestScore = -1e300;
        for (std::int64_t lag = peak - kRefineFrames; lag <= peak + kRefineFrames; ++lag) {
            double score = 0;
            for (std::size_t i = first; i <= last; ++i)
                score += CueEvidence(fit.frames[i], lag, video, w);
            // Ties go to the lag nearest the peak, so that a flat top is taken in its middle.
            if (score > bestScore ||
                (score == bestScore && std::abs(lag - peak) < std::abs(bestLag - peak))) {
                bestScore = score;
                bestLag = lag;
            }
        }
        std::fill(fit.lags.begin() + static_cast<std::ptrdiff_t>(first),
                  fit.lags.begin() + static_cast<std::ptrdiff_t>(last) + 1, bestLag);
        // The piece on its own against the other candidates: every piece must win clearly.
        double rival = 0;
        for (std::int64_t other : candidates) {
            if (std::abs(other - bestLag) <= kRivalFrames)
                continue;
            double score = 0;
            for (std::size_t i = first; i <= last; ++i)
                score += CueEvidence(fit.frames[i], other, video, w);
            rival = std::max(rival, score);
        }
        fit.weakestPiece = std::min(fit.weakestPiece, bestScore / std::max(rival, 0.1));
        if (first > 0)
            fit.evidence -= kSplitPenalty;
        fit.evidence += bestScore;
        first = last + 1;
    }
    return fit;
}

Fit FitMap(const std::vector<Cue>& cues, const Fit& single, const SpeechEvidence& video,
           const Weights& w) {
    Fit split = FitPieces(cues, single.stretch, single.byLag, video, w, true);
    if (split.weakestPiece >= kClarity)
        return split;
    return FitPieces(cues, single.stretch, single.byLag, video, w, false);
}

// Where cue i lands under a fit, in ms.
std::int64_t Landing(const Fit& fit, const std::vector<Cue>& cues, std::size_t i) {
    return fit.stretch.Scale(cues[i].startMs) + fit.lags[i] * kFrameMs;
}

// The best rival map: the strongest offsets of every stretch, and the timing as it is, each
// counting only the evidence of the cues it puts elsewhere than the chosen fit (more than
// kRivalFrames away). A rival that agrees with the chosen fit on most cues (a stretch a hair
// away, an offset of the same piece) is the same answer, not another one.
double RivalEvidence(const Fit& chosen, const std::vector<Fit>& all, const std::vector<Cue>& cues,
                     const SpeechEvidence& video, const Weights& w) {
    const auto elsewhere = [&](const Fit& other, std::int64_t lag) {
        double evidence = 0;
        for (std::size_t i = 0; i < cues.size(); ++i)
            if (std::abs(other.stretch.Scale(cues[i].startMs) + lag * kFrameMs -
                         Landing(chosen, cues, i)) > kRivalFrames * kFrameMs)
                evidence += CueEvidence(other.frames[i], lag, video, w);
        return evidence;
    };
    double rival = elsewhere(all.front(), 0);  // the timing as it is
    for (const Fit& other : all)
        for (std::int64_t peak : other.rivalPeaks)
            for (std::int64_t lag = peak - other.peakSlack; lag <= peak + other.peakSlack; ++lag)
                rival = std::max(rival, elsewhere(other, lag));
    return rival;
}

// Share of the spoken time on speech when cue i moves by lags[i].
double SpeechShare(const std::vector<CueFrames>& cues, const std::vector<std::int64_t>& lags,
                   const SpeechEvidence& video) {
    std::int64_t total = 0, covered = 0;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        total += cues[i].end - cues[i].start;
        covered += video.Covered(cues[i].start + lags[i], cues[i].end + lags[i]);
    }
    return total > 0 ? static_cast<double>(covered) / static_cast<double>(total) : 0;
}

// Share of the cue starts within reach of an onset when cue i moves by lags[i].
double StartShare(const std::vector<CueFrames>& cues, const std::vector<std::int64_t>& lags,
                  const SpeechEvidence& video) {
    double starts = 0, hits = 0;
    for (std::size_t i = 0; i < cues.size(); ++i)
        if (cues[i].onset) {
            ++starts;
            hits += video.OnsetAt(cues[i].start + lags[i]) > 0;
        }
    return starts > 0 ? hits / starts : 0;
}

std::vector<Cue> SpokenCueTimes(const SubtitleDocument& document) {
    const std::vector<char> spoken = SpokenCues(document);
    std::vector<Cue> cues;
    for (std::size_t i = 0; i < document.cues.size(); ++i)
        if (spoken[i])
            cues.push_back({document.cues[i].startMs, document.cues[i].endMs, true, true});
    std::stable_sort(cues.begin(), cues.end(),
                     [](const Cue& a, const Cue& b) { return a.startMs < b.startMs; });
    for (std::size_t i = 1; i < cues.size(); ++i)
        cues[i].onset = cues[i].startMs != cues[i - 1].startMs;
    // An end is a mark only where no line of the subtitle begins or goes on within 150 ms of it.
    std::int64_t reach = 0;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        std::size_t next = i + 1;
        while (next < cues.size() && cues[next].startMs == cues[i].startMs)
            ++next;
        reach = std::max(reach, cues[i].endMs);
        cues[i].endMark =
            cues[i].endMs == reach &&
            (next == cues.size() || cues[next].startMs >= cues[i].endMs + kPauseFrames * kFrameMs);
    }
    return cues;
}

}  // namespace

SyncResult AlignToSpeech(const SubtitleDocument& document,
                         std::span<const std::uint8_t> speechFrames) {
    SyncResult result;
    const std::vector<Cue> cues = SpokenCueTimes(document);
    result.spokenCues = cues.size();
    if (cues.empty()) {
        result.refusal = SyncRefusal::NoSpokenLines;
        return result;
    }
    const SpeechEvidence video(speechFrames);
    if (video.speech == 0) {
        result.refusal = SyncRefusal::NoReference;
        return result;
    }
    result.chance = video.maskMean;
    result.startsChance =
        static_cast<double>(std::count_if(video.onsets.begin(), video.onsets.end(),
                                          [](float o) { return o > 0; })) /
        static_cast<double>(video.frames);

    Weights w;
    {
        std::int64_t spokenMs = 0;
        for (const Cue& cue : cues)
            spokenMs += std::max<std::int64_t>(cue.endMs - cue.startMs, kFrameMs);
        w.mask = kMaskShare * static_cast<double>(cues.size()) * kFrameMs /
                 static_cast<double>(spokenMs);
    }

    // The stretches are told apart at 40 ms a frame, four times cheaper than at 10 ms: a stretch
    // that is right wins by many cues, not by a frame. The unstretched fit and the best stretched
    // one are then made at 10 ms; the others keep their peaks, for the rivals.
    std::vector<Fit> singles;
    std::size_t bestStretched = 0;
    {
        const CoarseVideo coarse(video);
        LagCorrelation correlation({coarse.mask, coarse.onsets, coarse.ends}, coarse.side.range);
        Weights coarseWeights = w;
        coarseWeights.mask *= kCoarse;
        for (const auto& change : FrameRateStretches()) {
            if (!change) {
                singles.push_back({{}, Frames(cues, {}), {}, 0, {}, 1e300, {}, 0});
                continue;
            }
            Fit fit{{change}, Frames(cues, {change}), {}, 0, {}, 1e300, {}, kCoarse / 2};
            std::vector<CueFrames> frames = fit.frames;
            for (CueFrames& cue : frames) {
                cue.start /= kCoarse;
                cue.end = std::max(cue.end / kCoarse, cue.start + 1);
            }
            const std::vector<float> byLag =
                EvidenceByLag(frames, correlation, coarse.side, coarseWeights);
            fit.evidence = *std::max_element(byLag.begin(), byLag.end());
            fit.rivalPeaks =
                Peaks(byLag, kRivalPeaks, kRivalFrames / kCoarse + 1, coarse.side.range);
            for (std::int64_t& peak : fit.rivalPeaks)
                peak *= kCoarse;
            if (bestStretched == 0 || fit.evidence > singles[bestStretched].evidence)
                bestStretched = singles.size();
            singles.push_back(std::move(fit));
        }
    }
    {
        LagCorrelation correlation({video.mask, video.onsets, video.ends}, kRangeFrames);
        for (const std::size_t s : {std::size_t{0}, bestStretched}) {
            if (s == 0 && !singles[0].byLag.empty())
                continue;
            Fit& fit = singles[s];
            fit.byLag = EvidenceByLag(fit.frames, correlation, SideOf(video), w);
            fit.evidence = *std::max_element(fit.byLag.begin(), fit.byLag.end());
            fit.rivalPeaks = Peaks(fit.byLag, kRivalPeaks, kRivalFrames);
            fit.peakSlack = 0;
        }
    }
    Fit chosen = FitMap(cues, singles[0], video, w);
    if (bestStretched != 0) {
        Fit stretched = FitMap(cues, singles[bestStretched], video, w);
        if (stretched.evidence > kStretchWin * chosen.evidence + 1.0)
            chosen = std::move(stretched);
    }

    result.map.frameRate = chosen.stretch.change;
    result.map.offsetMs = chosen.lags[0] * kFrameMs;
    for (std::size_t i = 1; i < cues.size(); ++i)
        if (chosen.lags[i] != chosen.lags[i - 1])
            result.map.splits.push_back({cues[i].startMs, chosen.lags[i] * kFrameMs});

    const std::vector<CueFrames> plain = Frames(cues, {});
    const std::vector<std::int64_t> still(cues.size(), 0);
    result.scoreBefore = SpeechShare(plain, still, video);
    result.startsBefore = StartShare(plain, still, video);
    result.scoreAfter = SpeechShare(chosen.frames, chosen.lags, video);
    result.startsAfter = StartShare(chosen.frames, chosen.lags, video);

    // The rivals: other offsets and stretches, and the timing as it is.
    const double rival = RivalEvidence(chosen, singles, cues, video, w);
    std::int64_t largestMove = 0;
    for (std::size_t i = 0; i < cues.size(); ++i)
        largestMove = std::max(largestMove, std::abs(Landing(chosen, cues, i) - cues[i].startMs));
    const double evidence = chosen.evidence;
    result.evidence = evidence;
    result.rivalEvidence = rival;
    if (largestMove <= kInTimeMs)
        result.refusal = SyncRefusal::SmallGain;
    else if (evidence < kMinEvidence)
        result.refusal = SyncRefusal::TooLittleEvidence;
    else if (evidence < kClarity * rival)
        result.refusal = SyncRefusal::Unclear;
    return result;
}

}  // namespace varneth::pack
