// The map applied to a document, and which cues the fit counts as speech. A cue moves whole by
// the piece its start lies in; what the map pushes before the start goes, as a shift does; an
// ASS file is written back with only the moved times changed.
#include <gtest/gtest.h>

#include "pack/subtitle/time_map.h"
#include "pack/sync/spoken_cues.h"

namespace varneth::pack {
namespace {

TEST(TimeMap, MovesEachCueByThePieceItStartsIn) {
    const std::string srt =
        "1\n00:00:01,000 --> 00:00:03,000\nfirst\n\n"
        "2\n00:01:39,000 --> 00:01:41,000\nacross the split\n\n"
        "3\n00:01:41,000 --> 00:01:42,000\n第二段\nsecond piece\n\n";
    SubtitleDocument document = ReadSrt(srt);
    TimeMap map;
    map.offsetMs = -3000;
    map.splits = {{100'000, 60'000}};
    EXPECT_EQ(ApplyTimeMap(document, map), 1u);  // the first ends at the start
    EXPECT_TRUE(document.cues[0].dropped);
    // Starts before the split, ends after it: moves by its start's piece, whole.
    EXPECT_EQ(document.cues[1].startMs, 96'000);
    EXPECT_EQ(document.cues[1].endMs, 98'000);
    EXPECT_EQ(document.cues[2].startMs, 161'000);
    EXPECT_EQ(document.cues[2].endMs, 162'000);

    TimeMap stretch;
    stretch.frameRate = FrameRateChange{FrameRate::Pal25, FrameRate::Film23976};
    stretch.offsetMs = 500;
    EXPECT_NEAR(TimeMapScale(stretch), 25.0 / (24000.0 / 1001.0), 1e-9);
    EXPECT_EQ(MapTime(stretch, 95'904, 95'904), 100'500);
    EXPECT_TRUE(TimeMap{}.identity());
}

TEST(TimeMap, WritesAnAssBackWithOnlyItsTimesMoved) {
    const std::string ass =
        "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:10.00,0:00:12.00,Default,,0,0,0,,你好\\NHello there\n"
        "Comment: 0,0:00:11.00,0:00:12.00,Default,,0,0,0,,a note\n"
        "Dialogue: 0,0:00:20.50,0:00:21.00,Default,,0,0,0,,{\\pos(10,10)}Bar\n";
    SubtitleDocument document = ReadAss(ass);
    TimeMap map;
    map.offsetMs = 1500;
    ApplyTimeMap(document, map);
    const std::string written = WriteAss(document);
    EXPECT_NE(written.find("Dialogue: 0,0:00:11.50,0:00:13.50,Default,,0,0,0,,你好\\NHello there"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("Dialogue: 0,0:00:22.00,0:00:22.50,"), std::string::npos) << written;
    EXPECT_NE(written.find("Comment: 0,0:00:11.00,0:00:12.00,Default,,0,0,0,,a note"),
              std::string::npos);
}

TEST(SpokenCues, LeavesSongsCaptionsAndSignsOutOfTheFit) {
    const std::string ass =
        "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,我们走吧\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Eng,,0,0,0,,Let's go\n"
        "Dialogue: 0,0:00:03.00,0:00:04.00,OP,,0,0,0,,{\\k20}そ{\\k30}ら\n"
        "Dialogue: 0,0:00:05.00,0:00:06.00,ED_CN,,0,0,0,,天空之下\n"
        "Dialogue: 0,0:00:07.00,0:00:08.00,Sign,,0,0,0,,{\\pos(320,40)}警察局\n"
        "Dialogue: 0,0:00:07.50,0:00:08.50,Sign,,0,0,0,,{\\pos(300,60)\\fad(0,200)}出口\n"
        "Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,[笑声]\n"
        "Dialogue: 0,0:00:11.00,0:00:12.00,Default,,0,0,0,,（音乐）\n"
        "Dialogue: 0,0:00:13.00,0:00:14.00,Default,,0,0,0,,♪ 在河边 ♪\n"
        "Dialogue: 0,0:00:15.00,0:00:16.00,Default,,0,0,0,,(laughs) Yes, go on\n"
        "Dialogue: 0,0:00:17.00,0:00:18.00,Default,,0,0,0,,——\n";
    const SubtitleDocument document = ReadAss(ass);
    ASSERT_EQ(document.cues.size(), 11u);
    const std::vector<char> expected = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(SpokenCues(document), expected);
}

}  // namespace
}  // namespace varneth::pack
