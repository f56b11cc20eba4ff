// Subtitles timed to the truth of a made episode, damaged as releases differ (an offset, another
// frame rate, a cut, a recap, lines without speech, a bilingual file), then aligned back to the
// speech detected in the episode's sound. What must hold: at least 95% of cue starts within
// 100 ms of the truth; a subtitle of another episode, or one without speech, refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include "pack/subtitle/subtitle_clock.h"
#include "pack/sync/speech_alignment.h"
#include "pack/sync/speech_detector.h"
#include "synthetic_episode.h"

namespace varneth::pack {
namespace {

using testing::Episode;
using testing::EpisodeOptions;
using testing::MakeEpisode;
using testing::TruthCue;

std::vector<std::uint8_t> Detect(std::span<const float> samples) {
    SpeechDetector detector;
    for (std::size_t at = 0; at < samples.size(); at += 48000)
        detector.Push(samples.subspan(at, std::min<std::size_t>(48000, samples.size() - at)));
    detector.Finish();
    return detector.TakeFrames();
}

std::string Srt(const std::vector<TruthCue>& cues) {
    std::string srt;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        srt += std::to_string(i + 1) + "\n";
        AppendSrtTime(srt, cues[i].startMs);
        srt += " --> ";
        AppendSrtTime(srt, cues[i].endMs);
        srt += "\n" + cues[i].text + "\n\n";
    }
    return srt;
}

// The episode every case of one sound shares: made and detected once.
struct Made {
    Episode episode;
    std::vector<std::uint8_t> frames;
};
const Made& Shared() {
    static const Made made = [] {
        EpisodeOptions options;
        options.language = "";
        options.seed = 11;
        Made m{MakeEpisode(options), {}};
        m.frames = Detect(m.episode.samples);
        return m;
    }();
    return made;
}

struct Outcome {
    SyncResult result;
    double within100 = 0;             // share of cue starts within 100 ms of the truth
    std::int64_t medianSignedMs = 0;  // of the cue starts' errors: a bias shows here
    std::size_t judged = 0;
};

// `subtitle` is the damaged file, cue i of which belongs at truth[i] (-1: nowhere in this video).
Outcome AlignAndJudge(const std::vector<TruthCue>& subtitle, const std::vector<std::int64_t>& truth,
                      std::span<const std::uint8_t> frames) {
    const std::string text = Srt(subtitle);
    SubtitleDocument document = ReadSrt(text);
    Outcome outcome;
    outcome.result = AlignToSpeech(document, frames);
    ApplyTimeMap(document, outcome.result.map);
    std::size_t near = 0;
    std::vector<std::int64_t> errors;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        if (truth[i] < 0)
            continue;
        ++outcome.judged;
        near += !document.cues[i].dropped && std::abs(document.cues[i].startMs - truth[i]) <= 100;
        errors.push_back(document.cues[i].startMs - truth[i]);
    }
    outcome.within100 = static_cast<double>(near) / static_cast<double>(outcome.judged);
    if (!errors.empty()) {
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        outcome.medianSignedMs = errors[errors.size() / 2];
    }
    return outcome;
}

std::vector<std::int64_t> Starts(const std::vector<TruthCue>& cues) {
    std::vector<std::int64_t> starts;
    for (const TruthCue& cue : cues)
        starts.push_back(cue.startMs);
    return starts;
}

std::vector<TruthCue> Moved(std::vector<TruthCue> cues,
                            const std::function<std::int64_t(std::int64_t)>& f) {
    for (TruthCue& cue : cues) {
        cue.startMs = f(cue.startMs);
        cue.endMs = f(cue.endMs);
    }
    return cues;
}

void Report(const char* name, const Outcome& o) {
    std::printf(
        "%-28s %5.1f%% of %3zu starts within 100 ms, median error %+lld ms; %s, chance %.0f%%; "
        "starts %.0f%% -> %.0f%%, chance %.0f%%%s%s\n",
        name, o.within100 * 100, o.judged, static_cast<long long>(o.medianSignedMs),
        SyncSummary(o.result).c_str(), o.result.chance * 100, o.result.startsBefore * 100,
        o.result.startsAfter * 100, o.result.startsChance * 100,
        o.result.accepted() ? "" : "; refused: ", SyncRefusalText(o.result).c_str());
}

TEST(SpeechAlignment, BringsADamagedSubtitleBackToTheSpeech) {
    const Made& made = Shared();
    const std::vector<TruthCue>& truth = made.episode.cues;
    struct Case {
        const char* name;
        std::function<std::int64_t(std::int64_t)> damage;
    };
    const Case cases[] = {
        {"offset +0.5 s", [](std::int64_t t) { return t + 500; }},
        {"offset -3.7 s", [](std::int64_t t) { return t - 3700; }},
        {"offset +12.3 s", [](std::int64_t t) { return t + 12300; }},
        {"offset -60 s", [](std::int64_t t) { return t - 60000; }},
        // Timed on a 25 fps release, played at 23.976: everything came 4% early, and 2 s late.
        {"25 -> 23.976, +2 s", [](std::int64_t t) { return t * 24000 / 25025 + 2000; }},
    };
    for (const Case& c : cases) {
        const std::vector<TruthCue> damaged = Moved(truth, c.damage);
        // A line moved before the start is lost from the file itself (SRT has no negative times).
        std::vector<std::int64_t> starts = Starts(truth);
        for (std::size_t i = 0; i < damaged.size(); ++i)
            if (damaged[i].startMs < 0)
                starts[i] = -1;
        const Outcome o = AlignAndJudge(damaged, starts, made.frames);
        Report(c.name, o);
        EXPECT_TRUE(o.result.accepted()) << c.name << ": " << SyncRefusalText(o.result);
        EXPECT_GE(o.within100, 0.95) << c.name;
        EXPECT_LT(std::abs(o.medianSignedMs), 40) << c.name;
    }
}

// The video's release lost 90 s to an ad break cut; the subtitle, from the whole release, is also
// 1.5 s late. Its lines of the lost minute and a half have no place; every other must find it.
TEST(SpeechAlignment, SplitsAtACut) {
    EpisodeOptions options;
    options.language = "";
    options.seed = 21;
    options.lengthMs = 8 * 60 * 1000;
    const Episode episode = MakeEpisode(options);
    constexpr std::int64_t kCutFrom = 200'000, kCutMs = 90'000;
    std::vector<float> cut(episode.samples.begin(), episode.samples.begin() + kCutFrom * 16);
    cut.insert(cut.end(), episode.samples.begin() + (kCutFrom + kCutMs) * 16,
               episode.samples.end());
    std::vector<std::int64_t> truth;
    for (const TruthCue& cue : episode.cues)
        truth.push_back(cue.startMs < kCutFrom             ? cue.startMs
                        : cue.startMs >= kCutFrom + kCutMs ? cue.startMs - kCutMs
                                                           : -1);
    const Outcome o = AlignAndJudge(Moved(episode.cues, [](std::int64_t t) { return t + 1500; }),
                                    truth, Detect(cut));
    Report("90 s cut, +1.5 s", o);
    EXPECT_TRUE(o.result.accepted()) << SyncRefusalText(o.result);
    // The lines of the lost minute and a half may make a piece of their own, wherever they fit.
    ASSERT_FALSE(o.result.map.splits.empty());
    EXPECT_LE(o.result.map.splits.size(), 2u);
    EXPECT_NEAR(static_cast<double>(o.result.map.splits.back().offsetMs - o.result.map.offsetMs),
                -static_cast<double>(kCutMs), 100.0);
    EXPECT_GE(o.within100, 0.95);
}

// The video opens with a 45 s recap of lines from later in the episode that the subtitle's
// release did not have: every line is 45 s later, and the recap's speech is a decoy.
TEST(SpeechAlignment, LooksPastARecapOnlyTheVideoHas) {
    EpisodeOptions options;
    options.language = "en";
    options.seed = 31;
    const Episode episode = MakeEpisode(options);
    std::vector<float> video;
    for (std::int64_t from : {200'000, 260'000, 300'000})
        video.insert(video.end(), episode.samples.begin() + from * 16,
                     episode.samples.begin() + (from + 15'000) * 16);
    video.insert(video.end(), episode.samples.begin(), episode.samples.end());
    const std::vector<std::int64_t> truth =
        Starts(Moved(episode.cues, [](std::int64_t t) { return t + 45'000; }));
    const Outcome o = AlignAndJudge(episode.cues, truth, Detect(video));
    Report("45 s recap", o);
    EXPECT_TRUE(o.result.accepted()) << SyncRefusalText(o.result);
    EXPECT_GE(o.within100, 0.95);
}

// A tenth of the lines carry no speech: captions, lyrics and a sign, anywhere in time. They stay
// out of the fit and move with the map; a bilingual file's two lines move as one.
TEST(SpeechAlignment, MovesLinesWithoutSpeechAndBilingualCuesWithTheMap) {
    const Made& made = Shared();
    std::vector<TruthCue> withCaptions = made.episode.cues;
    testing::Random random(5);
    const char* captions[] = {"[笑声]", "（音乐）", "♪ Under the bridge we sang ♪", "[door slams]",
                              "♪♪"};
    const std::size_t extra = withCaptions.size() / 10 + 1;
    for (std::size_t i = 0; i < extra; ++i) {
        const auto at = static_cast<std::int64_t>(random.Uniform(5'000, 350'000));
        withCaptions.push_back({at, at + 1500, captions[i % 5], false, at});
    }
    std::stable_sort(withCaptions.begin(), withCaptions.end(),
                     [](const TruthCue& a, const TruthCue& b) { return a.startMs < b.startMs; });
    std::vector<TruthCue> bilingual = made.episode.cues;
    for (TruthCue& cue : bilingual)
        if (cue.speech && cue.text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            cue.text = "这是第一行中文\n" + cue.text;
    const auto late = [](std::int64_t t) { return t + 30'000; };
    const Outcome captioned =
        AlignAndJudge(Moved(withCaptions, late), Starts(withCaptions), made.frames);
    Report("10% lines without speech", captioned);
    EXPECT_EQ(captioned.result.spokenCues,
              static_cast<std::size_t>(std::count_if(withCaptions.begin(), withCaptions.end(),
                                                     [](const TruthCue& c) { return c.speech; })));
    EXPECT_TRUE(captioned.result.accepted());
    EXPECT_GE(captioned.within100, 0.95);

    const Outcome both = AlignAndJudge(Moved(bilingual, late), Starts(bilingual), made.frames);
    Report("bilingual", both);
    EXPECT_TRUE(both.result.accepted());
    EXPECT_GE(both.within100, 0.95);
}

TEST(SpeechAlignment, RefusesWhatDoesNotFit) {
    const Made& made = Shared();
    EpisodeOptions other;
    other.language = "";
    other.seed = 12;
    const Outcome wrong = AlignAndJudge(MakeEpisode(other).cues, {}, made.frames);
    Report("another episode", wrong);
    EXPECT_EQ(wrong.result.refusal, SyncRefusal::Unclear);

    std::vector<TruthCue> songs;
    for (std::int64_t at = 10'000; at < 300'000; at += 20'000)
        songs.push_back({at, at + 4000, at % 40'000 ? "♪ Over the hills ♪" : "[音乐]", false, at});
    const Outcome none = AlignAndJudge(songs, {}, made.frames);
    EXPECT_EQ(none.result.refusal, SyncRefusal::NoSpokenLines);
    EXPECT_EQ(none.result.spokenCues, 0u);

    // In time already: nothing to gain, and the timing is kept.
    const Outcome inTime = AlignAndJudge(made.episode.cues, {}, made.frames);
    Report("in time already", inTime);
    EXPECT_EQ(inTime.result.refusal, SyncRefusal::SmallGain);

    const Outcome silent =
        AlignAndJudge(made.episode.cues, {}, std::vector<std::uint8_t>(30000, 0));
    EXPECT_EQ(silent.result.refusal, SyncRefusal::NoReference);
}

}  // namespace
}  // namespace varneth::pack
