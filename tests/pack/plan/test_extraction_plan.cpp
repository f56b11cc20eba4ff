// Entries by id, the extraction plan as a value, and what carrying it out reports: nested packs
// with their own errors, bitmap subtitles kept as bytes, chosen entries that never vanish,
// naming for a video that keeps folders apart, and conversions that could not be faithful.
#include <gtest/gtest.h>

#include "pack/base/entry_id.h"
#include "pack/base/sniff_bytes.h"
#include "pack/extract/entry_languages.h"
#include "pack/extract/extraction.h"
#include "pack/subtitle/subtitle_kind.h"
#include "pack/system/utf8_path.h"
#include "pack_builder.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WriteCutTar;
using testing::WritePack;
using testing::WriteZipWithDamagedNestedTar;
using varneth::testing::MakeStoredZip;
using varneth::testing::WriteFile;

// The chain lists the outer pack's index first, then one index for each nested pack going in.
EntryId Id(std::initializer_list<std::uint32_t> chain) {
    return EntryId{std::vector<std::uint32_t>(chain)};
}

// A VobSub picture stream: an MPEG pack header, then bytes no text encoding reads cleanly.
std::string VobSubBytes() {
    // Fourteen header bytes, then 3000 bytes from a fixed formula, so every call gives the same
    // content to compare after extraction.
    std::string bytes("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
    for (int i = 0; i < 3000; ++i) {
        bytes.push_back(char((i * 131 + 7) & 0xFF));
    }
    return bytes;
}

// A PGS stream: "PG", two time stamps, a presentation segment.
std::string PgsBytes() {
    // Thirteen header bytes, then 500 bytes from a fixed formula, the same on every call.
    std::string bytes("PG\x00\x01\x5F\x90\x00\x00\x00\x00\x16\x00\x13", 13);
    for (int i = 0; i < 500; ++i) {
        bytes.push_back(char((i * 37 + 200) & 0xFF));
    }
    return bytes;
}

TEST(EntryId, PrintsParsesAndOrdersAsTheWalkMeetsEntries) {
    // An id prints as its indexes joined by '/', and parses back to the same chain.
    EXPECT_EQ(ToString(Id({3, 0, 12})), "3/0/12");
    EXPECT_EQ(ParseEntryId("3/0/12"), Id({3, 0, 12}));
    // Refused: empty text, empty parts at either end or between slashes, letters, a sign, and a
    // number too big for 32 bits.
    for (const char* bad : {"", "/", "3/", "/3", "a", "3//4", "-1", "99999999999"}) {
        EXPECT_FALSE(ParseEntryId(bad).has_value()) << bad;
    }
    // A nested pack's entries come right after it and before its next sibling.
    EXPECT_LT(Id({1}), Id({1, 0}));
    // Ids compare index by index, so 1/9 sorts before 2 even though 9 is larger.
    EXPECT_LT(Id({1, 9}), Id({2}));
    EXPECT_TRUE(Id({1, 0, 2}).IsInside(Id({1})));
    // IsInside is strict: an id is not inside itself, nor inside a sibling.
    EXPECT_FALSE(Id({1}).IsInside(Id({1})));
    EXPECT_FALSE(Id({2, 0}).IsInside(Id({1})));
}

TEST(PackIndex, EachEntryHasAnIdAndTheNamesEncodingOfItsOwnPack) {
    ScratchFolder folder;
    // Code page 936 names inside a pack of UTF-8 names.
    const std::string inner = MakeStoredZip(
        {{"\xBC\xF2\xCC\xE5.srt", "one", false}, {"\xB7\xB1\xCC\xE5.srt", "two", false}}, false);
    // Outer entries: a.srt twice, with the nested zip between them.
    ASSERT_TRUE(WriteFile(folder / "outer.zip", MakeStoredZip({{"a.srt", "first a", false},
                                                               {"inner.zip", inner, false},
                                                               {"a.srt", "second a", false}},
                                                              true)));
    const PackListing index = ListPack(folder / "outer.zip");
    ASSERT_TRUE(index.complete()) << index.FirstProblem().detail;
    // Five rows, because the nested zip's two entries follow right after it; the second a.srt is
    // row 4 with id 2.
    ASSERT_EQ(index.entries.size(), 5u);
    EXPECT_EQ(index.entries[2].path, "inner.zip/简体.srt");
    EXPECT_EQ(index.entries[2].id, Id({1, 0}));
    // The names encoding is kept per pack: the nested rows report GB18030 while the outer rows
    // report UTF-8.
    EXPECT_EQ(index.entries[2].namesEncoding, NamesEncoding::Gb18030);
    EXPECT_EQ(index.entries[0].namesEncoding, NamesEncoding::Utf8);
    EXPECT_EQ(index.entries[4].id, Id({2}));
    // Find gives a pointer to the row inside entries itself.
    EXPECT_EQ(index.Find(Id({1, 1})), &index.entries[3]);

    // Two entries of one name are read one at a time, and a nested one by its chain.
    EXPECT_EQ(ReadEntry(folder / "outer.zip", Id({0}), 100).bytes, "first a");
    EXPECT_EQ(ReadEntry(folder / "outer.zip", Id({2}), 100).bytes, "second a");
    EXPECT_EQ(ReadEntry(folder / "outer.zip", Id({1, 1}), 100).bytes, "two");
    // An id past the last entry reports NotFound.
    EXPECT_EQ(ReadEntry(folder / "outer.zip", Id({7}), 100).error.kind, PackErrorKind::NotFound);

    // A flag already set before the call makes ReadEntry stop with Cancelled instead of giving
    // bytes.
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(ReadEntry(folder / "outer.zip", Id({2}), 100, &cancelled).error.kind,
              PackErrorKind::Cancelled);
}

TEST(PackIndex, ADamagedNestedPackHidesNothingElse) {
    ScratchFolder folder;
    ASSERT_TRUE(WriteZipWithDamagedNestedTar(folder / "outer.zip", kSrt));
    const PackListing index = ListPack(folder / "outer.zip");
    // Damage inside a nested pack is kept on that pack's row, so the listing's own error stays ok
    // while complete() turns false.
    EXPECT_TRUE(index.error.ok()) << "the outer pack is whole: " << index.error.detail;
    ASSERT_EQ(index.entries.size(), 6u);
    EXPECT_EQ(index.entries[0].error.kind, PackErrorKind::Damaged) << "on the nested pack's row";
    // Rows read from the nested tar before its damage are still listed, and the outer entries
    // after it follow.
    EXPECT_EQ(index.entries[1].path, "inner.tar/in0.srt") << "read before the damage";
    EXPECT_EQ(index.entries[5].path, "good2.srt");
    EXPECT_FALSE(index.complete());

    ExtractOptions options;
    options.targetFolder = folder / "out";
    // With no ids chosen, everything readable is written, in0.srt from the damaged tar included,
    // and the tar itself is reported in skipped.
    const ExtractResult result = ExtractPack(folder / "outer.zip", options);
    EXPECT_TRUE(result.error.ok()) << result.error.detail;
    EXPECT_EQ(FilesUnder(folder / "out"),
              (std::vector<std::string>{"good0.srt", "good1.srt", "good2.srt", "in0.srt"}));
    ASSERT_FALSE(result.complete());
    EXPECT_EQ(result.skipped.front().entry, "inner.tar");
    EXPECT_EQ(result.skipped.front().why, PackErrorKind::Damaged);

    // An entry past the damage that was chosen by id is reported, never silently dropped.
    ExtractOptions byId;
    byId.targetFolder = folder / "byid";
    // Id 0/1 lies past the damage inside the tar, and id 3 is an outer entry; only the outer one
    // is written, and the other is reported by its id.
    byId.ids = {Id({0, 1}), Id({3})};
    const ExtractResult some = ExtractPack(folder / "outer.zip", byId);
    EXPECT_EQ(FilesUnder(folder / "byid"), std::vector<std::string>{"good2.srt"});
    ASSERT_EQ(some.skipped.size(), 1u);
    EXPECT_EQ(some.skipped[0].id, Id({0, 1}));
}

TEST(PackIndex, APackDamagedHalfwayPreviewsWhatComesBeforeTheDamage) {
    ScratchFolder folder;
    ASSERT_TRUE(WriteCutTar(folder / "cut.tar", kSrt));
    // The first entry of a tar cut short reads whole; the second, which reaches into the cut,
    // reports Damaged.
    const EntryBytes first = ReadEntry(folder / "cut.tar", Id({0}), 1 << 20);
    EXPECT_TRUE(first.error.ok()) << first.error.detail;
    EXPECT_EQ(first.bytes, kSrt);
    EXPECT_EQ(ReadEntry(folder / "cut.tar", "first.srt", 1 << 20).bytes, kSrt) << "by name too";
    EXPECT_EQ(ReadEntry(folder / "cut.tar", Id({1}), 4 << 20).error.kind, PackErrorKind::Damaged);

    // A zip cut inside its second entry: no directory at the end, read as a stream.
    std::string zip = MakeStoredZip(
        {{"a.srt", std::string(5000, 'a'), false}, {"b.srt", std::string(5000, 'b'), false}},
        false);
    // Each stored entry is 5000 data bytes plus its headers, so 7000 bytes end partway through
    // b.srt and lose the directory at the end; a.srt must still read from its local header.
    zip.resize(7000);
    ASSERT_TRUE(WriteFile(folder / "cut.zip", zip));
    const EntryBytes a = ReadEntry(folder / "cut.zip", Id({0}), 1 << 20);
    EXPECT_TRUE(a.error.ok()) << a.error.detail;
    EXPECT_EQ(a.bytes, std::string(5000, 'a'));
}

TEST(ExtractionPlan, BitmapSubtitlesAreNeverRewrittenAsText) {
    ScratchFolder folder;
    const std::string microDvd = "{1}{25}\xC4\xE3\xBA\xC3\n";  // text .sub, GBK
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"vob.sub", VobSubBytes()},
                                             {"vob.idx", "# VobSub index file, v7\nid: en\n"},
                                             {"pgs.sup", PgsBytes()},
                                             {"text.sub", microDvd}}));
    ExtractOptions options;
    options.targetFolder = folder / "out";
    // UTF-8 recoding is asked of every entry, so the test shows which entries are kept out of it.
    options.recode.encoding = TargetEncoding::Utf8;
    const ExtractResult result = ExtractPack(folder / "p.zip", options);
    ASSERT_TRUE(result.complete()) << result.error.detail;
    // The bitmap streams come out byte for byte as packed.
    EXPECT_EQ(ReadAll(folder / "out" / "vob.sub"), VobSubBytes());
    EXPECT_EQ(ReadAll(folder / "out" / "pgs.sup"), PgsBytes());
    // Recoded although it shares the .sub extension with the VobSub stream, because the choice
    // rests on the content.
    EXPECT_EQ(ReadAll(folder / "out" / "text.sub"), "{1}{25}你好\n") << "text by content";
    ASSERT_EQ(result.written.size(), 4u);
    // vob.sub, first in pack order, was a candidate for conversion and is flagged NotText.
    EXPECT_EQ(result.written[0].notes, std::vector<FileNote>{FileNote::NotText});
    EXPECT_TRUE(result.written[2].notes.empty()) << "a .sup is never planned for conversion";
    EXPECT_TRUE(IsBitmapSubtitle(PgsBytes()));
    // Text that merely starts with 'PG' must not be taken for a PGS stream.
    EXPECT_FALSE(IsBitmapSubtitle("PG-13 rating\n00:00:01,000 --> 00:00:02,000\n"));
}

TEST(ExtractionPlan, NothingChosenVanishes) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "inner.zip", {{"a.srt", kSrt}}));
    const std::string inner = ReadAll(folder / "inner.zip");
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"inner.zip", inner}, {"b.srt", kSrt}}));
    ExtractOptions both;
    both.targetFolder = folder / "flat";
    // Both the nested zip and an entry inside it are chosen; flat, the zip is written as a file
    // and its entry lands beside it.
    both.entries = {"inner.zip", "inner.zip/a.srt"};
    const ExtractResult flat = ExtractPack(folder / "p.zip", both);
    ASSERT_TRUE(flat.complete()) << flat.error.detail;
    EXPECT_EQ(FilesUnder(folder / "flat"), (std::vector<std::string>{"a.srt", "inner.zip"}));
    EXPECT_EQ(ReadAll(folder / "flat" / "inner.zip"), inner);

    // Kept folders: "inner.zip" as a file and as a folder cannot both be; the second is named.
    both.targetFolder = folder / "kept";
    // The zip, met first, takes the path, so only the entry behind it lands in skipped.
    both.keepFolders = true;
    const ExtractResult kept = ExtractPack(folder / "p.zip", both);
    EXPECT_TRUE(kept.error.ok()) << "an error for that entry, not for the run";
    EXPECT_EQ(FilesUnder(folder / "kept"), std::vector<std::string>{"inner.zip"});
    ASSERT_EQ(kept.skipped.size(), 1u);
    EXPECT_EQ(kept.skipped[0].entry, "inner.zip/a.srt");

    // The same with an entry "a" before "a/b.srt" in one tar.
    ASSERT_TRUE(WritePack(folder / "clash.tar", {{"a", "file"}, {"a/b.srt", kSrt}, {"c.srt", kSrt}},
                          {"pax", "", "", ""}));
    ExtractOptions clash;
    clash.targetFolder = folder / "clash";
    clash.keepFolders = true;
    // c.srt comes after the clash and is still written.
    clash.entries = {"a", "a/b.srt", "c.srt"};
    const ExtractResult clashed = ExtractPack(folder / "clash.tar", clash);
    EXPECT_TRUE(clashed.error.ok()) << clashed.error.detail;
    EXPECT_EQ(FilesUnder(folder / "clash"), (std::vector<std::string>{"a", "c.srt"}));
    ASSERT_EQ(clashed.skipped.size(), 1u);
    EXPECT_EQ(clashed.skipped[0].entry, "a/b.srt");
    // A skipped entry makes the result incomplete even though the run's error is ok.
    EXPECT_FALSE(clashed.complete());
}

TEST(ExtractionPlan, NamingForAVideoKeepsFoldersApart) {
    ScratchFolder folder;
    const std::string idx = "# VobSub index file, v7\nsize: 720x480\nid: en, index: 0\n";
    // Same-named pairs in two language folders, which would collide beside the video without their
    // tags.
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"简体/Film.idx", idx},
                                             {"简体/Film.sub", VobSubBytes()},
                                             {"繁體/Film.idx", idx},
                                             {"繁體/Film.sub", VobSubBytes()}}));
    ASSERT_TRUE(WriteFile(folder / "Film.mkv", ""));
    ExtractOptions options;
    // With a video set, the plan's folder is the video's folder and the subtitles take its stem.
    options.forVideo = folder / "Film.mkv";
    const PackListing index = ListPack(folder / "p.zip");
    // The folder names decide the tags here, since no file name carries one.
    const ExtractionPlan plan =
        MakePlan(folder / "p.zip", index, options, GuessEntryLanguages(folder / "p.zip", index));

    ExtractionPlan expected;
    expected.pack = folder / "p.zip";
    expected.folder = folder.path();
    // Builds the expected row for entry at, copying its size from the listing so that only names,
    // targets and tags are really checked.
    const auto entry = [&](std::uint32_t at, const char* path, const char* target,
                           LanguageTag tag) {
        PlannedEntry e;
        e.id = Id({at});
        e.entry = path;
        e.size = index.entries[at].size;
        e.target = folder / target;
        e.tag = tag;
        return e;
    };
    expected.entries = {
        entry(0, "简体/Film.idx", "Film.chs.idx", LanguageTag::Chs),
        entry(1, "简体/Film.sub", "Film.chs.sub", LanguageTag::Chs),
        entry(2, "繁體/Film.idx", "Film.cht.idx", LanguageTag::Cht),
        entry(3, "繁體/Film.sub", "Film.cht.sub", LanguageTag::Cht),
    };
    // The plan compares as a whole value and prints itself, so a mismatch shows both plans in
    // full.
    EXPECT_EQ(plan, expected) << "got:\n" << plan << "expected:\n" << expected;

    const ExtractResult result = ExtractByPlan(plan);
    ASSERT_TRUE(result.complete()) << result.error.detail;
    EXPECT_EQ(FilesUnder(folder.path()),
              (std::vector<std::string>{"Film.chs.idx", "Film.chs.sub", "Film.cht.idx",
                                        "Film.cht.sub", "Film.mkv", "p.zip"}));
}

// Names beside a video end in the language tag, where players read it: a subtitle of a language
// already there is numbered before the tag. A name longer than the system allows is left out with
// its reason, and the others are written.
TEST(ExtractionPlan, NamesBesideAVideoKeepTheTagLastOrAreLeftOutWithTheReason) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"a.srt", kSrt}, {"b.srt", kSrt}}));
    const PackListing index = ListPack(folder / "p.zip");
    // One tag per listing row, in order: a.srt is Chs and b.srt Unknown.
    const std::vector<LanguageTag> tags{LanguageTag::Chs, LanguageTag::Unknown};

    ASSERT_TRUE(WriteFile(folder / "Film.mkv", ""));
    // This file already holds a.srt's first-choice name and must not be overwritten.
    ASSERT_TRUE(WriteFile(folder / "Film.chs.srt", "the user's own"));
    ExtractOptions options;
    options.forVideo = folder / "Film.mkv";
    const ExtractResult beside = ExtractByPlan(MakePlan(folder / "p.zip", index, options, tags));
    ASSERT_TRUE(beside.complete()) << beside.error.detail;
    ASSERT_EQ(beside.written.size(), 2u);
    // a.srt is numbered before the tag to get round that file; b.srt, being Unknown, gets the bare
    // stem.
    EXPECT_EQ(beside.written[0].file, folder / "Film.2.chs.srt");
    EXPECT_EQ(beside.written[1].file, folder / "Film.srt");
    EXPECT_EQ(ReadAll(folder / "Film.chs.srt"), "the user's own");

    // 250 bytes of stem: "<stem>.srt" fits in 255, "<stem>.chs.srt" does not.
    const std::string stem(250, 'v');
    ASSERT_TRUE(WriteFile(folder / (stem + ".mkv"), ""));
    options.forVideo = folder / (stem + ".mkv");
    // Sizes: 250 + 4 = 254 bytes for b.srt fits under 255, while 250 + 8 = 258 for a.srt does not.
    const ExtractionPlan plan = MakePlan(folder / "p.zip", index, options, tags);
    ASSERT_EQ(plan.entries.size(), 2u);
    // The overlong name is caught while planning and stored on its row as an Io error that
    // mentions 'too long'.
    EXPECT_EQ(plan.entries[0].leftOut.kind, PackErrorKind::Io);
    EXPECT_NE(plan.entries[0].leftOut.detail.find("too long"), std::string::npos);
    const ExtractResult result = ExtractByPlan(plan);
    // Leaving one entry out does not fail the run: the other is written and the first is listed in
    // skipped.
    EXPECT_TRUE(result.error.ok()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 1u);
    EXPECT_EQ(result.written[0].file, folder / (stem + ".srt"));
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].entry, "a.srt");
}

TEST(ExtractionPlan, AConversionThatIsNotFaithfulIsReported) {
    ScratchFolder folder;
    // Bytes that are no UTF-8, read as UTF-8 as the user chose, and a private-use character
    // GB18030 lacks.
    const std::string broken = "1\n00:00:01,000 --> 00:00:02,000\n\xE4\xBD\xA0\xFF\xFE\n";
    const std::string privateUse = "1\n00:00:01,000 --> 00:00:02,000\n你好\xEE\x9E\x8D\n";
    ASSERT_TRUE(WritePack(folder / "p.zip",
                          {{"broken.srt", broken}, {"private.srt", privateUse}, {"ok.srt", kSrt}}));
    ExtractOptions options;
    options.targetFolder = folder / "out";
    options.recode.encoding = TargetEncoding::Gb18030;
    // sourceEncodings overrides the detected encoding for one entry, here broken.srt at id 0.
    options.sourceEncodings[Id({0})] = TextEncoding::Utf8;
    const ExtractResult result = ExtractPack(folder / "p.zip", options);
    ASSERT_TRUE(result.complete()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 3u);
    // The broken file's notes must include Lossy; other notes may stand beside it.
    EXPECT_NE(
        std::find(result.written[0].notes.begin(), result.written[0].notes.end(), FileNote::Lossy),
        result.written[0].notes.end());
    // The private-use file is written as UTF-8 rather than lose a character, with exactly that one
    // note.
    EXPECT_EQ(result.written[1].notes, std::vector<FileNote>{FileNote::Utf8InsteadOfGb18030});
    EXPECT_EQ(NoteText(FileNote::Utf8InsteadOfGb18030), "UTF-8 instead of GB18030");
    EXPECT_TRUE(result.written[2].notes.empty());
}

TEST(ExtractionPlan, PrintsOneEntryALine) {
    ScratchFolder folder;
    // The second item is a symbolic link, which the plan leaves out as no regular file.
    ASSERT_TRUE(WritePack(folder / "p.zip",
                          {{"a.srt", kSrt}, {"locked", "", testing::Item::Symlink, "x"}}));
    ExtractOptions options;
    options.targetFolder = "/out";
    // gone.srt is not in the pack, so its row prints '-' where an id would be.
    options.entries = {"a.srt", "locked", "gone.srt"};
    options.recode.encoding = TargetEncoding::Utf8;
    options.recode.script = ScriptChange::ToSimplified;
    const ExtractionPlan plan = MakePlan(folder / "p.zip", ListPack(folder / "p.zip"), options, {});
    // The target as the system writes a path ("/out\\a.srt" on Windows).
    EXPECT_EQ(Describe(plan), "0 a.srt -> " +
                                  Utf8FromPath(std::filesystem::path("/out") / "a.srt") +
                                  " [utf8, simplified]\n"
                                  "1 locked left out: not a regular file\n"
                                  "- gone.srt left out: no such entry\n");
}

}  // namespace
}  // namespace varneth::pack

namespace varneth::pack {
namespace {

// One event holds Chinese and English split by \\N, from 1.00 to 2.50.
constexpr const char* kBilingualAss =
    "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,你好，世界\\NHello, world\n";

// A Japanese-Chinese subtitle named for a video is tagged for the language it keeps.
TEST(ExtractionPlan, JapaneseChineseTaggedForWhatItKeeps) {
    ScratchFolder folder;
    // Each event puts a Japanese line above its Chinese translation.
    const std::string ass =
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\nDialogue: "
        "0,0:00:01.00,0:00:02.50,Default,,0,0,0,,今日は何して遊ぶの\\N今天玩什么呢\n"
        "Dialogue: "
        "0,0:00:03.00,0:00:04.50,Default,,0,0,0,,それは昨日やったでしょ\\N昨天不是玩过了吗\n";
    // The tags come from GuessEntryLanguages; the line choice then decides which language the
    // target is tagged for.
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"Film.JPSC.ass", ass}}));
    ASSERT_TRUE(WriteFile(folder / "Film.mkv", ""));
    const PackListing index = ListPack(folder / "p.zip");
    const std::vector<LanguageTag> tags = GuessEntryLanguages(folder / "p.zip", index);
    const struct {
        LineChoice lines;
        const char* target;
    } cases[] = {{LineChoice::Japanese, "Film.jpn.srt"}, {LineChoice::Chinese, "Film.chs.srt"}};
    for (const auto& c : cases) {
        ExtractOptions options;
        options.forVideo = folder / "Film.mkv";
        options.subtitle.format = SubtitleTarget::Srt;
        options.subtitle.lines = c.lines;
        const ExtractionPlan plan = MakePlan(folder / "p.zip", index, options, tags);
        ASSERT_EQ(plan.entries.size(), 1u);
        EXPECT_EQ(plan.entries[0].target, folder / c.target) << LineChoiceName(c.lines);
    }
}

// Each subtitle converted as its plan says, named for what it became; what cannot become SRT
// keeps its own extension and says why.
TEST(ExtractionPlan, SubtitleConversionsNameWhatTheyBecome) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(
        folder / "p.zip",
        {{"a.ass", kBilingualAss}, {"vob.sub", VobSubBytes()}, {"empty.ass", "[Events]\n"}}));
    ExtractOptions options;
    options.targetFolder = folder / "out";
    options.subtitle.format = SubtitleTarget::Srt;
    options.subtitle.lines = LineChoice::Chinese;
    // Every time moves 500 ms later, so the event from 1.00 to 2.50 becomes 00:00:01,500 -->
    // 00:00:03,000.
    options.subtitle.shiftMs = 500;
    options.recode.encoding = TargetEncoding::Gb18030;
    const ExtractResult result = ExtractPack(folder / "p.zip", options);
    ASSERT_TRUE(result.complete()) << result.error.detail;
    // Only a.ass takes the .srt extension; vob.sub and empty.ass keep their own.
    EXPECT_EQ(FilesUnder(folder / "out"),
              (std::vector<std::string>{"a.srt", "empty.ass", "vob.sub"}));
    // Only the Chinese half of the bilingual line is kept, numbered 1, and encoded as GB18030 as
    // recode asks.
    EXPECT_EQ(ReadAll(folder / "out" / "a.srt"),
              "1\n00:00:01,500 --> 00:00:03,000\n\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\n\n");
    EXPECT_EQ(ReadAll(folder / "out" / "vob.sub"), VobSubBytes());
    ASSERT_EQ(result.written.size(), 3u);
    // written follows pack order, so index 1 is vob.sub and index 2 is empty.ass.
    EXPECT_EQ(result.written[1].notes, std::vector<FileNote>{FileNote::NotText});
    EXPECT_FALSE(result.written[2].remarks.empty()) << "nothing to convert, and said so";
}

}  // namespace
}  // namespace varneth::pack
