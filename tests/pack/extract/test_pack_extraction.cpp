/*
 * Extracts packs built in scratch folders and checks both the returned ExtractResult and the files
 * actually on disk. It covers names and links that try to leave the target folder, entries that
 * share a name, long names, nested packs, size limits, damaged and encrypted packs, and subtitles
 * renamed and re-encoded for a video. Most tests set their options through Into and change single
 * fields.
 */
#include <gtest/gtest.h>

#include "pack/extract/extraction.h"
#include "pack_builder.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::Into;
using testing::Item;
using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WriteCutTar;
using testing::WritePack;

// items are written to the pack in order, and expected is the sorted file list under out.
struct HostileCase {
    std::vector<Item> items;
    bool keepFolders;
    std::vector<std::string> expected;  // files in the target folder afterwards
    const char* why;
};

// Every case must succeed: the expectations show hostile parts dropped or renamed rather than
// refused. Traced: "a\..\..\x.srt" with folders kept gives a/x.srt, so backslashes split the name
// and ".." parts are dropped, not resolved. A symbolic link entry is never created, so
// "evil/x.srt" becomes a real folder. In the control-character case BEL and ESC go while the
// printable "[31m" stays.
TEST(ExtractPack, HostileNamesAndLinksNeverLeaveTheFolder) {
    const HostileCase cases[] = {
        {{{"../x.srt", kSrt}}, true, {"x.srt"}, "climbing out"},
        {{{"/etc/x.srt", kSrt}}, true, {"etc/x.srt"}, "absolute"},
        {{{"C:\\x.srt", kSrt}}, true, {"x.srt"}, "a drive letter"},
        {{{"a\\..\\..\\x.srt", kSrt}}, true, {"a/x.srt"}, "backslashes"},
        {{{"a\\..\\..\\x.srt", kSrt}}, false, {"x.srt"}, "backslashes, flat"},
        {{{"evil", "", Item::Symlink, "/tmp"}, {"evil/x.srt", kSrt}},
         true,
         {"evil/x.srt"},
         "a file written through a link of the same pack"},
        {{{"up", "", Item::Symlink, ".."}, {"up/x.srt", kSrt}}, false, {"x.srt"}, "the same, flat"},
        {{{"a.srt", kSrt}, {"hard.srt", "", Item::Hardlink, "/etc/passwd"}},
         false,
         {"a.srt"},
         "a hard link to a file outside"},
        {{{"bell\a\x1B[31m.srt", kSrt}}, false, {"bell[31m.srt"}, "control characters"},
        {{{"con.srt", kSrt}}, false, {"con_.srt"}, "a reserved name"},
        {{{"same.srt", "first"}, {"dir/same.srt", "second"}},
         false,
         {"same (2).srt", "same.srt"},
         "two entries with one name"},
    };
    for (const HostileCase& c : cases) {
        ScratchFolder folder;
        ASSERT_TRUE(WritePack(folder / "pack.tar", c.items, {"pax", "", "", ""})) << c.why;
        ExtractOptions options = Into(folder / "out");
        options.keepFolders = c.keepFolders;
        const ExtractResult result = ExtractPack(folder / "pack.tar", options);
        EXPECT_TRUE(result.error.ok()) << c.why << ": " << result.error.detail;
        EXPECT_EQ(FilesUnder(folder / "out"), c.expected) << c.why;
        // The scratch folder holds only the pack beside the expected files, so one more than
        // expected means nothing landed elsewhere in it.
        EXPECT_EQ(FilesUnder(folder.path()).size(), c.expected.size() + 1) << c.why;
        // No link of any kind may exist under out.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "out")) {
            EXPECT_FALSE(entry.is_symlink()) << c.why << ": " << entry.path();
        }
    }
}

// Both entries are named a.srt, and a.srt on disk holds "mine". Without overwrite they take a (2)
// and a (3) in pack order.
TEST(ExtractPack, DuplicateNamesKeepBothAndTheResultNamesEach) {
    ScratchFolder folder;
    ASSERT_TRUE(varneth::testing::WriteFile(
        folder / "dup.zip", varneth::testing::MakeStoredZip(
                                {{"a.srt", "one", false}, {"a.srt", "two", false}}, false)));
    std::filesystem::create_directories(folder / "out");
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "out" / "a.srt", "mine"));
    const ExtractResult result = ExtractPack(folder / "dup.zip", Into(folder / "out"));
    ASSERT_TRUE(result.error.ok()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 2u);
    EXPECT_EQ(result.written[0].file, folder / "out" / "a (2).srt");
    EXPECT_EQ(result.written[1].file, folder / "out" / "a (3).srt");
    EXPECT_EQ(ReadAll(folder / "out" / "a.srt"), "mine") << "never overwritten unless asked";
    EXPECT_EQ(ReadAll(folder / "out" / "a (3).srt"), "two");

    // An extracted file must carry the others-read bit.
    EXPECT_NE(std::filesystem::status(folder / "out" / "a (2).srt").permissions() &
                  std::filesystem::perms::others_read,
              std::filesystem::perms::none)
        << "an extracted file is readable like any other, not only by its owner";

    // With overwrite, the first entry replaces a.srt. The second would replace the file this run
    // just wrote, so it takes the next name, a (2), and replaces the earlier run's file there.
    ExtractOptions overwrite = Into(folder / "out");
    overwrite.overwrite = true;
    const ExtractResult again = ExtractPack(folder / "dup.zip", overwrite);
    ASSERT_EQ(again.written.size(), 2u);
    EXPECT_EQ(ReadAll(folder / "out" / "a.srt"), "one") << "asked to overwrite";
    EXPECT_EQ(ReadAll(folder / "out" / "a (2).srt"), "two") << "but not its own first file";
}

// The name is 83 × 3 + 4 = 253 bytes, and adding " (2)" makes 257, past 255. Dropping one whole
// 3-byte character gives 254, and the check on the ending shows the cut falls between characters.
TEST(ExtractPack, ANumberedNameStaysWithin255Bytes) {
    ScratchFolder folder;
    std::string name;
    for (int i = 0; i < 83; ++i) {
        name += "\xE5\xAD\x97";  // 3 bytes each: with ".srt", 253 bytes
    }
    name += ".srt";
    ASSERT_TRUE(
        WritePack(folder / "p.tar", {{name, "one"}, {"x/" + name, "two"}}, {"pax", "", "", ""}));
    const ExtractResult result = ExtractPack(folder / "p.tar", Into(folder / "out"));
    ASSERT_TRUE(result.error.ok()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 2u);
    // The second entry has its folder dropped, lands on the first one's name, and so carries the
    // number.
    const std::string second = result.written[1].file.filename().string();
    EXPECT_LE(second.size(), 255u);
    EXPECT_TRUE(second.ends_with("\xE5\xAD\x97 (2).srt")) << "cut between characters: " << second;
}

// Extracting everything writes only the subtitles: the nested pack's in.srt flat and named
// "inner.zip/in.srt" in the result, with both .txt entries left out. Chosen by name, in.txt is
// written too, under a folder named for the nested pack. The missing name is reported as skipped.
TEST(ExtractPack, ChosenEntriesNestedOnesIncluded) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "inner.zip", {{"in.srt", "inner"}, {"in.txt", "text"}}));
    ASSERT_TRUE(WritePack(folder / "outer.7z",
                          {{"inner.zip", ReadAll(folder / "inner.zip")},
                           {"sub/a.ass", "[Script Info]\n"},
                           {"notes.txt", "n"}},
                          {"7zip", "", "", ""}));
    const ExtractResult all = ExtractPack(folder / "outer.7z", Into(folder / "all"));
    ASSERT_TRUE(all.error.ok()) << all.error.detail;
    EXPECT_EQ(FilesUnder(folder / "all"), (std::vector<std::string>{"a.ass", "in.srt"}));
    ASSERT_EQ(all.written.size(), 2u);
    // written follows the pack's order, which puts the nested pack's file first.
    EXPECT_EQ(all.written[0].entry, "inner.zip/in.srt");

    ExtractOptions chosen = Into(folder / "chosen");
    chosen.entries = {"inner.zip/in.txt", "sub/a.ass", "missing.srt"};
    chosen.keepFolders = true;
    const ExtractResult some = ExtractPack(folder / "outer.7z", chosen);
    EXPECT_TRUE(some.error.ok()) << some.error.detail;
    // Kept folders: a nested pack is the folder of its entries.
    EXPECT_EQ(FilesUnder(folder / "chosen"),
              (std::vector<std::string>{"inner.zip/in.txt", "sub/a.ass"}));
    ASSERT_EQ(some.skipped.size(), 1u);
    EXPECT_EQ(some.skipped[0].why, PackErrorKind::NotFound);
}

// Limits are checked against bytes as they come out of decompression, not against sizes the pack
// declares.
TEST(ExtractPack, LimitsHoldOnTheBytesProduced) {
    ScratchFolder folder;
    // 1 GB of zeros in about 1 MB, written in pieces.
    ASSERT_TRUE(testing::WriteZerosZip(folder / "bomb.zip", "bomb.srt", 1ull << 30));
    EXPECT_LT(std::filesystem::file_size(folder / "bomb.zip"), 2u << 20);
    // A gigabyte of output must stop with LimitReached and remove the partly written file.
    const ExtractResult bomb = ExtractPack(folder / "bomb.zip", Into(folder / "out"));
    EXPECT_EQ(bomb.error.kind, PackErrorKind::LimitReached) << bomb.error.detail;
    EXPECT_TRUE(FilesUnder(folder / "out").empty()) << "no partial file";

    // Passing over an entry of a compressed tar decompresses it: those bytes count too.
    ASSERT_TRUE(WritePack(folder / "hidden.txz",
                          {{"zeros.bin", std::string(8 << 20, '\0')}, {"a.srt", kSrt}},
                          {"pax", "xz", "", ""}));
    // The 8 MiB entry is not written, but reading past it in the xz stream still counts and
    // reaches the limit.
    const ExtractResult hidden = ExtractPack(folder / "hidden.txz", Into(folder / "hidden"));
    EXPECT_EQ(hidden.error.kind, PackErrorKind::LimitReached) << hidden.error.detail;

    // Small limits show each one on ordinary packs.
    ASSERT_TRUE(WritePack(folder / "two.zip",
                          {{"a.srt", std::string(3000, 'a')}, {"b.srt", std::string(3000, 'b')}}));
    struct LimitCase {
        ExtractLimits limits;
        std::vector<std::string> left;
        const char* why;
    };
    // Each case hits one limit, named in its why. In the total case a.srt's 3000 bytes fit under
    // 5000, but both files make 6000, so a.srt stays written and b.srt is not.
    const LimitCase cases[] = {
        {{10, 2000, 1 << 20, 3, 1000, 1 << 20}, {}, "an entry too large"},
        {{10, 4000, 5000, 3, 1000, 1 << 20}, {"a.srt"}, "the total, after a first file"},
        {{1, 4000, 5000, 3, 1000, 1 << 20}, {}, "entries"},
        {{10, 4000, 1 << 20, 3, 2, 1000}, {}, "the expansion ratio"},
    };
    for (const LimitCase& c : cases) {
        ScratchFolder out;
        ExtractOptions options = Into(out.path());
        options.limits = c.limits;
        const ExtractResult result = ExtractPack(folder / "two.zip", options);
        EXPECT_EQ(result.error.kind, PackErrorKind::LimitReached) << c.why;
        EXPECT_EQ(FilesUnder(out.path()), c.left) << c.why;
        // The result names exactly the files left on disk.
        EXPECT_EQ(result.written.size(), c.left.size()) << c.why;
    }
}

TEST(ExtractPack, DamagedAndEncryptedPacksLeaveNoPartialFile) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "locked.zip", {{"a.srt", kSrt}},
                          {"zip", "", "zip:encryption=zipcrypt", "secret"}));
    // Without a password the encrypted entry gives Encrypted and writes nothing.
    const ExtractResult locked = ExtractPack(folder / "locked.zip", Into(folder / "a"));
    EXPECT_EQ(locked.error.kind, PackErrorKind::Encrypted) << locked.error.detail;
    EXPECT_TRUE(FilesUnder(folder / "a").empty());

    // A first file whole, then a second one cut halfway: the first stays, named in the result.
    ASSERT_TRUE(WriteCutTar(folder / "cut.tar", kSrt));
    // A cut pack reports Damaged, yet the file finished before the damage stays and is listed.
    const ExtractResult cut = ExtractPack(folder / "cut.tar", Into(folder / "b"));
    EXPECT_EQ(cut.error.kind, PackErrorKind::Damaged) << cut.error.detail;
    EXPECT_EQ(FilesUnder(folder / "b"), std::vector<std::string>{"first.srt"});
    ASSERT_EQ(cut.written.size(), 1u);
    EXPECT_EQ(cut.written[0].entry, "first.srt");
}

// With forVideo set, each subtitle is written beside the video, named from the video's stem plus
// the entry's language part ("chs", "eng") and extension. The entry's folder and the .txt file are
// dropped. Recoding to Utf8 must turn the bytes in gbk into the text in utf8.
TEST(ExtractPack, RewritesAndNamesSubtitlesForAVideo) {
    ScratchFolder folder;
    const std::string gbk =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\n"
        "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA1\xA3\xD5\xE2\xCA\xC7\xBC\xF2\xCC\xE5\xD6\xD0"
        "\xCE\xC4\xD7\xD6\xC4\xBB\xA3\xAC\xCE\xD2\xC3\xC7\xBD\xF1\xCC\xEC\xC8\xA5\xBF\xB4\xB5\xE7"
        "\xD3\xB0\xB0\xC9\xA1\xA3\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n"
        "\xCB\xFB\xCB\xB5\xD5\xE2\xB8\xF6\xB5\xD8\xB7\xBD\xBA\xDC\xC6\xAF\xC1\xC1\xA3\xAC\xCE\xD2"
        "\xC3\xC7\xC3\xF7\xCC\xEC\xD4\xD9\xC0\xB4\xA1\xA3\r\n";
    const std::string utf8 =
        "1\r\n00:00:01,000 --> "
        "00:00:02,000\r\n你好，世界。这是简体中文字幕，我们今天去看电影吧。\r\n"
        "\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n他说这个地方很漂亮，我们明天再来。\r\n";
    ASSERT_TRUE(
        WritePack(folder / "p.zip",
                  {{"简体/movie.chs.srt", gbk}, {"movie.eng.srt", kSrt}, {"readme.txt", "r"}}));
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "Movie.2020.mkv", ""));
    ExtractOptions options;
    options.forVideo = folder / "Movie.2020.mkv";
    options.recode.encoding = TargetEncoding::Utf8;
    const ExtractResult result = ExtractPack(folder / "p.zip", options);
    ASSERT_TRUE(result.error.ok()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 2u);
    // Written in pack order: the chs entry comes first.
    EXPECT_EQ(result.written[0].file, folder / "Movie.2020.chs.srt");
    EXPECT_EQ(result.written[1].file, folder / "Movie.2020.eng.srt");
    EXPECT_EQ(ReadAll(folder / "Movie.2020.chs.srt"), utf8);

    // Converted to traditional, the simplified subtitle is named for what it has become.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "Other.mkv", ""));
    options.forVideo = folder / "Other.mkv";
    // The script change alters the language part as well, from chs to cht, and the content now has
    // traditional characters.
    options.recode.script = ScriptChange::ToTraditional;
    const ExtractResult converted = ExtractPack(folder / "p.zip", options);
    ASSERT_TRUE(converted.error.ok()) << converted.error.detail;
    ASSERT_FALSE(converted.written.empty());
    EXPECT_EQ(converted.written[0].file, folder / "Other.cht.srt");
    EXPECT_NE(ReadAll(folder / "Other.cht.srt").find("這是"), std::string::npos);

    // A single subtitle file is a pack of one entry: re-encoded the same way.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "lone.srt", gbk));
    ExtractOptions lone = Into(folder / "lone");
    lone.recode.encoding = TargetEncoding::Utf8Bom;
    // A bare subtitle file is read as a one-entry pack named after the file, and Utf8Bom puts the
    // three BOM bytes before the text.
    const ExtractResult single = ExtractPack(folder / "lone.srt", lone);
    ASSERT_TRUE(single.error.ok()) << single.error.detail;
    EXPECT_EQ(ReadAll(folder / "lone" / "lone.srt"), "\xEF\xBB\xBF" + utf8);
}

}  // namespace
}  // namespace varneth::pack
