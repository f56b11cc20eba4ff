/*
 * Reads a video's subtitle track as cues, each holding a start and end in milliseconds, the text
 * and a style. SubRip, WebVTT and mov_text tracks must all give the same cues from data/cues.srt.
 * An ASS track is cut down to its readable words. Requests name a track by index, by language, or
 * not at all, in which case the default track is used. The tests also cover the cue-count and
 * cue-size bounds, the error kinds, cancelling, and a video with no audio.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "media_paths.h"
#include "pack/media/text_track_cues.h"

namespace varneth::pack {

// Lets the test framework print a cue readably when a comparison fails.
void PrintTo(const TrackCue& cue, std::ostream* out) {
    *out << cue.startMs << "-" << cue.endMs << " [" << cue.style << "] \"" << cue.text << "\"";
}

namespace {

using test::TestMedia;

// The cues of data/cues.srt, as every plain text track carries them.
const std::vector<TrackCue> kPlainCues = {
    {1000, 2500, "Hello, world.", ""},
    {4000, 5200, "Second line\nwith a break", ""},
    {7250, 8000, "第三句", ""},
};

TEST(TextTrack, ReadsEachTextFormatAsCuesOnTheVideosClock) {
    struct Case {
        const char* why;
        std::filesystem::path file;
        int index;
        std::string language;
        int trackIndex;
        std::vector<TrackCue> cues;
    };
    // An index of -1 names no track. "FRE" matches the track the probe lists as "fre", so language
    // matching ignores case.
    const Case cases[] = {
        {"SubRip in Matroska", TestMedia("tones.mkv"), 2, "", 2, kPlainCues},
        {"WebVTT in Matroska, by its language", TestMedia("tones.mkv"), -1, "FRE", 4, kPlainCues},
        {"mov_text in MP4", TestMedia("movtext.mp4"), -1, "", 2, kPlainCues},
        // The default track when none is asked for; only the words a viewer reads are kept.
        {"ASS in Matroska",
         TestMedia("tones.mkv"),
         -1,
         "",
         3,
         {{1000, 2500, "你好，世界\nHello, world", "Default"},
          {4000, 5200, "Lala la", "OP"},
          {7250, 8000, "Sign, with comma", "Default"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TextTrackRequest request;
        request.index = c.index;
        request.language = c.language;
        const TextTrackRead read = ReadTextTrack(c.file, request);
        ASSERT_TRUE(read.error.ok()) << read.error.detail;
        EXPECT_EQ(read.trackIndex, c.trackIndex);
        EXPECT_EQ(read.cues, c.cues);
    }
}

TEST(TextTrack, BoundsAndErrors) {
    TextTrackRequest fewCues;
    fewCues.index = 2;
    // tones.mkv's SubRip track has three cues, one more than allowed.
    fewCues.limits.maxCues = 2;
    TextTrackRequest audioTrack;
    // Track 1 of tones.mkv is its audio track.
    audioTrack.index = 1;
    TextTrackRequest noSuchLanguage;
    noSuchLanguage.language = "kor";
    struct Case {
        const char* why;
        std::filesystem::path file;
        TextTrackRequest request;
        MediaErrorKind kind;
    };
    const Case cases[] = {
        {"more cues than allowed", TestMedia("tones.mkv"), fewCues, MediaErrorKind::TooCostly},
        {"an audio track named", TestMedia("tones.mkv"), audioTrack, MediaErrorKind::NoSuchTrack},
        {"no track in the language", TestMedia("tones.mkv"), noSuchLanguage,
         MediaErrorKind::NoTextTrack},
        {"no text track", TestMedia("two_audio.mkv"), {}, MediaErrorKind::NoTextTrack},
        {"not a video", TestMedia("not_a_video.mkv"), {}, MediaErrorKind::NotAVideo},
    };
    for (const Case& c : cases) {
        const TextTrackRead read = ReadTextTrack(c.file, c.request);
        EXPECT_EQ(read.error.kind, c.kind) << c.why << ": " << read.error.detail;
    }

    TextTrackRequest shortCues;
    shortCues.index = 2;
    // Texts are cut to 7 bytes. "Hello, " is exactly 7 bytes. In UTF-8, "第三句" takes 3 bytes per
    // character, so only two characters (6 bytes) fit.
    shortCues.limits.maxCueBytes = 7;
    const TextTrackRead cut = ReadTextTrack(TestMedia("tones.mkv"), shortCues);
    ASSERT_TRUE(cut.error.ok()) << cut.error.detail;
    ASSERT_EQ(cut.cues.size(), 3U);
    EXPECT_EQ(cut.cues[0].text, "Hello, ");
    EXPECT_EQ(cut.cues[2].text, "第三");  // never half a character

    // The flag is raised before the read starts.
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(ReadTextTrack(TestMedia("tones.mkv"), {}, &cancel).error.kind,
              MediaErrorKind::Cancelled);
}

TEST(TextTrack, AVideoWithoutAudioStillGivesItsText) {
    const TextTrackRead read = ReadTextTrack(TestMedia("no_audio.mkv"), {});
    ASSERT_TRUE(read.error.ok()) << read.error.detail;
    EXPECT_EQ(read.cues, kPlainCues);
}

}  // namespace
}  // namespace varneth::pack
