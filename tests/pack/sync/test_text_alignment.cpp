// Aligning to a video's English text track: a bilingual subtitle timed for another release is
// matched to the track by its English lines. The track is what a WEB-DL carries: its own timer's
// few milliseconds, lines it leaves out or joins, songs and captions of its own. What must hold:
// 95% of cue starts within 100 ms of the truth; another episode's subtitle refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pack/subtitle/subtitle_clock.h"
#include "pack/sync/text_alignment.h"
#include "synthetic_episode.h"

namespace varneth::pack {
namespace {

struct Line {
    std::int64_t startMs, endMs;
    std::string english;
};

// An episode's lines: every one its own words, a few short ones that any episode has.
std::vector<Line> Lines(int episode, std::int64_t lengthMs) {
    const char* who[] = {"Anna",        "the captain", "my brother", "Doctor Lee",
                         "the old man", "your mother", "Sam"};
    const char* did[] = {"found", "lost", "burned", "sold", "hid", "painted"};
    const char* what[] = {"the letter",      "a boat",     "the keys",  "that map",
                          "the photographs", "a red coat", "the money", "his radio"};
    const char* where[] = {"by the river", "in the attic",    "at the station",
                           "before dawn",  "near the church", "under the bridge"};
    const char* common[] = {"Yes.", "What?", "Let's go.", "Thank you."};
    testing::Random random(static_cast<std::uint64_t>(episode));
    std::vector<Line> lines;
    std::int64_t at = 3000;
    for (int i = 0; at < lengthMs - 5000; ++i) {
        const int n = episode * 1000 + i;
        std::string text = i % 9 == 4 ? common[i % 4]
                                      : std::string(who[n % 7]) + " " + did[(n / 7) % 6] + " " +
                                            what[(n / 42) % 8] + " " + where[(n / 336) % 6] +
                                            (n % 2 ? "." : ", didn't they?");
        const auto length = static_cast<std::int64_t>(random.Uniform(1200, 3500));
        lines.push_back({at, at + length, std::move(text)});
        at += length + static_cast<std::int64_t>(random.Uniform(200, 4000));
    }
    return lines;
}

std::string BilingualSrt(const std::vector<Line>& lines,
                         const std::function<std::int64_t(std::int64_t)>& damage) {
    std::string srt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        srt += std::to_string(i + 1) + "\n";
        AppendSrtTime(srt, damage(lines[i].startMs));
        srt += " --> ";
        AppendSrtTime(srt, damage(lines[i].endMs));
        srt += "\n这一行是中文翻译\n" + lines[i].english + "\n\n";
        if (i % 25 == 7) {  // a song of our own, in both languages
            srt += std::to_string(i + 1) + "\n";
            AppendSrtTime(srt, damage(lines[i].endMs + 100));
            srt += " --> ";
            AppendSrtTime(srt, damage(lines[i].endMs + 900));
            srt += "\n♪ 在河边 ♪\n♪ By the river ♪\n\n";
        }
    }
    return srt;
}

// The video's own track: `place` gives each line's time there, or -1 where the video lacks it.
std::vector<ReferenceCue> Track(const std::vector<Line>& lines,
                                const std::function<std::int64_t(std::int64_t)>& place) {
    testing::Random random(99);
    std::vector<ReferenceCue> track;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int64_t start = place(lines[i].startMs);
        if (start < 0 || i % 10 == 3)  // a line the track leaves out
            continue;
        const auto jitter = static_cast<std::int64_t>(random.Uniform(-40, 40));
        if (i % 20 == 11 && i + 1 < lines.size()) {  // two lines joined into one
            track.push_back({start + jitter, place(lines[i + 1].endMs),
                             "- " + lines[i].english + "\n- " + lines[i + 1].english});
            ++i;
            continue;
        }
        track.push_back({start + jitter, place(lines[i].endMs), "<i>" + lines[i].english + "</i>"});
        if (i % 30 == 0)
            track.push_back({start + 2000, start + 3000, "[DOOR CREAKS]"});
    }
    return track;
}

TEST(TextAlignment, MatchesTheTrackLineForLine) {
    const std::vector<Line> lines = Lines(1, 20 * 60 * 1000);
    constexpr std::int64_t kCutFrom = 500'000, kCutMs = 90'000;
    struct Case {
        const char* name;
        std::function<std::int64_t(std::int64_t)> damage;  // our release's time for the truth
        std::function<std::int64_t(std::int64_t)> video;   // the video's time for the truth
    };
    const auto same = [](std::int64_t t) { return t; };
    const Case cases[] = {
        {"offset +7.5 s", [](std::int64_t t) { return t + 7500; }, same},
        {"offset -42 s", [](std::int64_t t) { return t - 42'000; }, same},
        {"25 -> 23.976, +1 s", [](std::int64_t t) { return t * 24000 / 25025 + 1000; }, same},
        {"90 s cut from the video", same,
         [](std::int64_t t) { return t < kCutFrom            ? t
                                     : t < kCutFrom + kCutMs ? -1
                                                             : t - kCutMs; }},
    };
    for (const Case& c : cases) {
        const std::string srt = BilingualSrt(lines, c.damage);
        SubtitleDocument document = ReadSrt(srt);
        const std::vector<ReferenceCue> track = Track(lines, c.video);
        const SyncResult result = AlignToText(document, track);
        ApplyTimeMap(document, result.map);
        std::size_t judged = 0, near = 0, index = 0;
        for (const SubtitleCue& cue : document.cues) {
            if (cue.text.find("♪") != std::string_view::npos)
                continue;
            const Line* line = &lines[index++];
            const std::int64_t truth = c.video(line->startMs);
            if (truth < 0 || c.damage(line->startMs) < 0)
                continue;
            ++judged;
            near += !cue.dropped && std::abs(cue.startMs - truth) <= 100;
        }
        const double within = static_cast<double>(near) / static_cast<double>(judged);
        std::printf("%-24s %5.1f%% of %zu starts within 100 ms; %zu anchors; %s\n", c.name,
                    within * 100, judged, result.anchors, SyncSummary(result).c_str());
        EXPECT_TRUE(result.accepted()) << c.name << ": " << SyncRefusalText(result);
        EXPECT_GE(within, 0.95) << c.name;
    }
}

TEST(TextAlignment, RefusesAnotherEpisodeAndWhatCannotBeMatched) {
    const std::vector<Line> ours = Lines(1, 20 * 60 * 1000);
    const std::string srt = BilingualSrt(ours, [](std::int64_t t) { return t + 3000; });
    const SubtitleDocument document = ReadSrt(srt);
    const auto same = [](std::int64_t t) { return t; };

    const SyncResult other = AlignToText(document, Track(Lines(2, 20 * 60 * 1000), same));
    EXPECT_EQ(other.refusal, SyncRefusal::TooFewAnchors) << SyncSummary(other);

    // The same words, but scattered in time: no offset makes them agree.
    std::vector<ReferenceCue> scattered = Track(ours, same);
    testing::Random random(3);
    for (ReferenceCue& cue : scattered)
        cue.startMs = static_cast<std::int64_t>(random.Uniform(0, 1'200'000));
    const SyncResult shuffled = AlignToText(document, scattered);
    EXPECT_EQ(shuffled.refusal, SyncRefusal::PoorFit) << SyncSummary(shuffled);

    EXPECT_EQ(AlignToText(document, {}).refusal, SyncRefusal::NoReference);
    const SubtitleDocument chineseOnly = ReadSrt("1\n00:00:01,000 --> 00:00:02,000\n只有中文\n");
    EXPECT_EQ(AlignToText(chineseOnly, Track(ours, same)).refusal, SyncRefusal::TooFewAnchors);
}

TEST(TextAlignment, AnchorKeys) {
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"<i>Don't open the door!</i>", "dont open the door"},
        {"- Where were you\n- At the STATION.", "where were you at the station"},
        {"{\\an8}It's 9 o'clock already", "its 9 oclock already"},
        {"Thank you.", ""},      // recurs in every episode
        {"Extraordinary!", ""},  // one word
        {"♪ ♪", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnchorKey(c.text), c.key) << c.text;
}

}  // namespace
}  // namespace varneth::pack
