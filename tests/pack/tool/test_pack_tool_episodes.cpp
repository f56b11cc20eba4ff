// varneth-pack end to end for a season pack onto a folder of videos, and for the conversions of
// every subtitle written: the built binary run as a child (tool_run.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "pack/encoding/subtitle_text.h"

#include "pack_builder.h"
#include "tool_run.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;

constexpr const char* kBilingualAss =
    "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,你好，世界\\NHello, world\n";

std::string Srt(const std::string& line) {
    return "1\n00:00:01,000 --> 00:00:02,000\n" + line + "\n";
}

void Touch(const std::filesystem::path& file) {
    std::ofstream(file, std::ios::binary).put('\0');
}

// A missing episode on either side and a special: the match shows each, writes nothing, and
// extract --episodes writes the pairs beside their videos.
TEST(VarnethPackEpisodes, MatchShowsThePlanAndExtractCarriesItOut) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "season.zip", {{"海上家庭.S01E01.简体.srt", Srt("第一集")},
                                                  {"海上家庭.S01E02.简体.srt", Srt("第二集")},
                                                  {"海上家庭.S01E04.简体.srt", Srt("第四集")},
                                                  {"海上家庭.SP01.简体.srt", Srt("特别篇")}}));
    std::filesystem::create_directories(folder / "videos");
    for (const char* video :
         {"Sea.Family.S01E01.mkv", "Sea.Family.S01E02.mkv", "Sea.Family.S01E03.mkv"}) {
        Touch(folder / "videos" / video);
    }
    const std::string videos = (folder / "videos").string();
    const ToolRun match = RunTool({"match", "--json", (folder / "season.zip").string(), videos});
    EXPECT_EQ(match.status, 0) << match.err;
    EXPECT_EQ(match.out,
              "{\"pairs\":[\n"
              "{\"entry\":\"海上家庭.S01E01.简体.srt\",\"id\":\"0\",\"video\":"
              "\"Sea.Family.S01E01.mkv\",\"target\":\"Sea.Family.S01E01.chs.srt\",\"season\":1,"
              "\"episode\":1,\"tag\":\"chs\"},\n"
              "{\"entry\":\"海上家庭.S01E02.简体.srt\",\"id\":\"1\",\"video\":"
              "\"Sea.Family.S01E02.mkv\",\"target\":\"Sea.Family.S01E02.chs.srt\",\"season\":1,"
              "\"episode\":2,\"tag\":\"chs\"}],\n"
              "\"unpaired\":[\n"
              "{\"entry\":\"海上家庭.S01E04.简体.srt\",\"id\":\"2\",\"reason\":\"noVideo\"},\n"
              "{\"entry\":\"海上家庭.SP01.简体.srt\",\"id\":\"3\",\"reason\":\"special\"}],\n"
              "\"videosWithout\":[\"Sea.Family.S01E03.mkv\"]}\n");
    EXPECT_EQ(FilesUnder(folder / "videos").size(), 3u) << "match writes nothing";

    const ToolRun extract = RunTool({"extract", (folder / "season.zip").string(), "--episodes",
                                     videos, "--encoding", "gb18030", "--tags", "iso"});
    EXPECT_EQ(extract.status, 10) << "two subtitles left unpaired: not a whole run";
    EXPECT_EQ(FilesUnder(folder / "videos"),
              (std::vector<std::string>{"Sea.Family.S01E01.chs.zh.srt", "Sea.Family.S01E01.mkv",
                                        "Sea.Family.S01E02.chs.zh.srt", "Sea.Family.S01E02.mkv",
                                        "Sea.Family.S01E03.mkv"}));
    EXPECT_EQ(ReadAll(folder / "videos" / "Sea.Family.S01E01.chs.zh.srt"),
              Srt("\xB5\xDA\xD2\xBB\xBC\xAF"));  // 第一集 in GB18030
    EXPECT_NE(extract.err.find("skipped 海上家庭.SP01.简体.srt"), std::string::npos) << extract.err;
}

struct ConversionCase {
    std::vector<std::string> flags;
    std::string entry;     // in the pack
    std::string content;   // the entry's text
    std::string written;   // the file written
    std::string expected;  // its content
};

TEST(VarnethPackEpisodes, EachConversionAppliesToEverySubtitleWritten) {
    const ConversionCase cases[] = {
        {{"--format", "srt", "--lines", "chinese"},
         "a.ass",
         kBilingualAss,
         "a.srt",
         "1\n00:00:01,000 --> 00:00:02,500\n你好，世界\n\n"},
        {{"--shift", "-1500"},
         "a.srt",
         Srt("x"),
         "a.srt",
         "1\n00:00:00,000 --> 00:00:00,500\nx\n\n"},
        {{"--fps", "25:23.976"},
         "a.srt",
         Srt("x"),
         "a.srt",
         "1\n00:00:01,043 --> 00:00:02,085\nx\n\n"},
    };
    for (const ConversionCase& c : cases) {
        ScratchFolder folder;
        ASSERT_TRUE(WritePack(folder / "p.zip", {{c.entry, c.content}}));
        std::vector<std::string> args = {"extract", (folder / "p.zip").string(), "--to",
                                         (folder / "out").string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 0) << c.flags[0] << ": " << run.err;
        EXPECT_EQ(FilesUnder(folder / "out"), std::vector<std::string>{c.written}) << c.flags[0];
        EXPECT_EQ(ReadAll(folder / "out" / c.written), c.expected) << c.flags[0];
    }
}

// A text subtitle far past the size a text is converted at, in a small zip: written as it is,
// with the note, and the tool's memory stays far below the text's size. Under the sanitizers
// freed memory is held back on purpose, so only the outcome is checked there.
TEST(VarnethPackEpisodes, AHugeTextSubtitleIsWrittenAsItIsInBoundedMemory) {
    ScratchFolder folder;
    // Cues that repeat every 30,000 bytes or so: deflate packs them about 100:1, under the bomb
    // ratio, as a real pack of a huge text would be.
    std::string block;
    for (int i = 0; block.size() < 30'000; ++i) {
        block += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\nline " +
                 std::to_string(i * 7919 % 10007) + "\n\n";
    }
    // Written in pieces: the test's own memory is counted in the child's peak, which starts
    // as a copy of the parent's.
    const std::uint64_t kBytes = std::uint64_t{96} << 20;
    ASSERT_TRUE(testing::WriteRepeatingZip(folder / "big.zip", "big.srt", block, kBytes));
    const ToolRun run = RunTool({"extract", (folder / "big.zip").string(), "--to",
                                 (folder / "out").string(), "--encoding", "gb18030"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::filesystem::file_size(folder / "out" / "big.srt"), kBytes);
    EXPECT_NE(run.err.find(std::string(kKeptAsItIsNote)), std::string::npos) << run.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(run.maxRssKb, 160 * 1024) << "held whole and re-encoded, it would take over 200 MB";
#endif
}

// A 63 KB zip of 32 MB of 12-byte cues, asked for SRT: too many cues for the file's size, so it
// is written as it came, with a note, within the tool's caps and within 4x the file's size.
TEST(VarnethPackEpisodes, ASubtitleOfTinyCuesIsWrittenAsItCameWithinItsCost) {
    ScratchFolder folder;
    std::string block;
    while (block.size() < 30'000) {
        block += "0:0-->0:1\nx\n";
    }
    const std::uint64_t kBytes = std::uint64_t{32} << 20;
    ASSERT_TRUE(testing::WriteRepeatingZip(folder / "tiny.zip", "tiny.srt", block, kBytes));
    const ToolRun run = RunTool({"extract", (folder / "tiny.zip").string(), "--to",
                                 (folder / "out").string(), "--format", "srt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::filesystem::file_size(folder / "out" / "tiny.srt"), kBytes);
    EXPECT_NE(run.err.find("too many for a file of its size; written as it came"),
              std::string::npos)
        << run.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(run.maxRssKb, 4 * 32 * 1024) << "read into cues, it took over 400 MB";
#endif
}

// A name holding a C1 control and a bidirectional override reaches the terminal as U+FFFD.
TEST(VarnethPackEpisodes, ListPrintsNamesThatCannotSteerTheTerminal) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"a\xC2\x9B"
                                              "b\xE2\x80\xAE"
                                              "trs.exe",
                                              "x"}}));
    const ToolRun run = RunTool({"list", (folder / "p.zip").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("a\xEF\xBF\xBD"
                           "b\xEF\xBF\xBD"
                           "trs.exe"),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace varneth::pack
