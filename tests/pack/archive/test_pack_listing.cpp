/*
 * Exercises ListPack, ReadEntry and ExtractPack on packs written on the fly into a ScratchFolder.
 * It covers the same four entries across zip, 7z, tar under three compressions and both RAR
 * generations, and one detected or forced name encoding per legacy pack. It also covers packs
 * nested inside packs up to a depth limit, typed errors for oversized, encrypted, cut or
 * mislabeled files, and a lone file read as a pack of one. WritePack builds most packs, while
 * MakeRar4, MakeRar5 and MakeStoredZip give byte-level control over RAR packs and raw zip names.
 * Results are judged by entry paths, kinds, subtitle flags, sizes and the error kind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "pack/archive/pack_listing.h"
#include "pack/extract/extraction.h"
#include "pack_builder.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using testing::Item;
using testing::kSrt;
using testing::ScratchFolder;
using testing::WritePack;
using varneth::testing::MakeRar4;
using varneth::testing::MakeRar5;
using varneth::testing::MakeStoredZip;
using varneth::testing::StoredEntry;

// Keeps the listing's order, so comparing its result with a vector also checks the order in which
// entries were listed.
std::vector<std::string> PathsOf(const PackListing& listing) {
    std::vector<std::string> paths;
    for (const PackEntry& entry : listing.entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

// The Item list feeds WritePack for six formats, while the two RAR packs are built by MakeRar4 and
// MakeRar5 from the parallel StoredEntry list, whose third field marks "subs" as the folder.
TEST(ListPack, EveryFormatListsTheSameEntries) {
    ScratchFolder folder;
    const std::vector<Item> items = {{"subs", "", Item::Folder},
                                     {"subs/简体.srt", kSrt},
                                     {"subs/繁體.ASS", "[Script Info]\n"},
                                     {"readme.txt", "read me"}};
    const std::vector<StoredEntry> stored = {{"subs", "", true},
                                             {"subs/简体.srt", kSrt},
                                             {"subs/繁體.ASS", "[Script Info]\n"},
                                             {"readme.txt", "read me"}};
    // Only the first two option strings vary here: p.tgz, p.tbz and p.txz share "pax" and differ
    // only in the second string.
    struct Format {
        const char* file;
        testing::WriteOptions options;
    };
    const Format formats[] = {
        {"p.zip", {"zip", "", "", ""}},      {"p.7z", {"7zip", "", "", ""}},
        {"p.tar", {"pax", "", "", ""}},      {"p.tgz", {"pax", "gzip", "", ""}},
        {"p.tbz", {"pax", "bzip2", "", ""}}, {"p.txz", {"pax", "xz", "", ""}}};
    std::vector<std::filesystem::path> packs;
    for (const Format& format : formats) {
        ASSERT_TRUE(WritePack(folder / format.file, items, format.options)) << format.file;
        packs.push_back(folder / format.file);
    }
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "p4.rar", MakeRar4(stored)));
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "p5.rar", MakeRar5(stored)));
    packs.push_back(folder / "p4.rar");
    packs.push_back(folder / "p5.rar");

    // Every pack, whatever its format, must give the same four entries and the same srt bytes.
    for (const auto& pack : packs) {
        const PackListing listing = ListPack(pack);
        ASSERT_TRUE(listing.error.ok()) << pack << ": " << listing.error.detail;
        EXPECT_EQ(listing.namesEncoding, NamesEncoding::Utf8) << pack;
        // 7z keeps folders last, and tar and zip end a folder's name with a slash.
        std::map<std::string, PackEntry> byPath;
        // Stripping one trailing slash gives every format the same keys, and the map makes the
        // check independent of the order a format lists entries in.
        for (const PackEntry& entry : listing.entries) {
            std::string path = entry.path;
            if (path.ends_with("/")) {
                path.pop_back();
            }
            byPath[path] = entry;
        }
        // Exactly four keys means no format adds or drops an entry; a duplicate path after
        // stripping would also show up here as fewer keys.
        ASSERT_EQ(byPath.size(), 4u) << pack;
        EXPECT_EQ(byPath["subs"].kind, EntryKind::Folder) << pack;
        EXPECT_FALSE(byPath["subs"].subtitle) << pack;
        EXPECT_TRUE(byPath["subs/简体.srt"].subtitle) << pack;
        EXPECT_EQ(byPath["subs/简体.srt"].size, std::string(kSrt).size()) << pack;
        EXPECT_TRUE(byPath["subs/繁體.ASS"].subtitle) << "extensions in any case: " << pack;
        EXPECT_EQ(byPath["readme.txt"].kind, EntryKind::File) << pack;
        EXPECT_FALSE(byPath["readme.txt"].subtitle) << pack;
        // The data too, checksums verified on the way (the RAR writers' own CRCs included).
        const EntryBytes bytes = ReadEntry(pack, "subs/简体.srt", 1 << 20);
        EXPECT_TRUE(bytes.error.ok()) << pack << ": " << bytes.error.detail;
        EXPECT_EQ(bytes.bytes, kSrt) << pack;
    }
}

// One row per case: raw holds the stored name bytes, utf8Flag sets the zip name flag, forced is
// passed to ListPack, expected is the encoding the listing must report, decoded holds the paths
// expected under Auto, and why labels failures.
struct NamesCase {
    std::vector<std::string> raw;
    bool utf8Flag;
    NamesEncoding forced;
    NamesEncoding expected;
    std::vector<std::string> decoded;
    const char* why;
};

TEST(ListPack, LegacyZipNamesAreDecodedWithOneEncodingForThePack) {
    const std::string gbk[] = {"\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4.srt",   // 简体中文.srt
                               "\xB7\xB1\xCC\xE5\xD6\xD0\xCE\xC4.srt",   // 繁体中文.srt
                               "\xCB\xAB\xD3\xEF\xD7\xD6\xC4\xBB.ass"};  // 双语字幕.ass
    const std::string big5[] = {
        "\xC1"
        "c\xC5\xE9\xA4\xA4\xA4\xE5.srt",         // 繁體中文.srt
        "\xC2\xB2\xC5\xE9\xA4\xA4\xA4\xE5.srt",  // 簡體中文.srt
        "\xC2\xF9\xBBy\xA6r\xB9\xF5.ass"};       // 雙語字幕.ass
    // The Auto rows show that one name is enough for detection, that the ASCII "eng.srt" beside
    // legacy names does not change the choice, and that flagless valid UTF-8 is still reported as
    // Utf8.
    const NamesCase cases[] = {
        {{gbk[0], gbk[1], gbk[2], "eng.srt"},
         false,
         NamesEncoding::Auto,
         NamesEncoding::Gb18030,
         {"简体中文.srt", "繁体中文.srt", "双语字幕.ass", "eng.srt"},
         "code page 936"},
        {{gbk[0]},
         false,
         NamesEncoding::Auto,
         NamesEncoding::Gb18030,
         {"简体中文.srt"},
         "a single code page 936 name"},
        {{big5[0], big5[1], big5[2]},
         false,
         NamesEncoding::Auto,
         NamesEncoding::Big5,
         {"繁體中文.srt", "簡體中文.srt", "雙語字幕.ass"},
         "Big5"},
        {{"Caf\x82.srt",
          "\x9A"
          "ber.ass"},
         false,
         NamesEncoding::Auto,
         NamesEncoding::Cp437,
         {"Café.srt", "Über.ass"},
         "CP437, zip's default"},
        {{"简体.srt", "eng.srt"},
         true,
         NamesEncoding::Auto,
         NamesEncoding::Utf8,
         {"简体.srt", "eng.srt"},
         "the UTF-8 flag"},
        {{"简体.srt"},
         false,
         NamesEncoding::Auto,
         NamesEncoding::Utf8,
         {"简体.srt"},
         "UTF-8 without the flag"},
        {{gbk[0]},
         false,
         NamesEncoding::Big5,
         NamesEncoding::Big5,
         {},
         "the caller's choice overrides detection"},
        {{big5[0]},
         false,
         NamesEncoding::Gb18030,
         NamesEncoding::Gb18030,
         {},
         "... in the other direction"},
    };
    // Every case overwrites the same names.zip before listing it, so no case sees another's names.
    ScratchFolder folder;
    for (const NamesCase& c : cases) {
        std::vector<StoredEntry> entries;
        for (const std::string& name : c.raw) {
            entries.push_back({name, kSrt, false});
        }
        const auto pack = folder / "names.zip";
        ASSERT_TRUE(varneth::testing::WriteFile(pack, MakeStoredZip(entries, c.utf8Flag)));
        // Only the encoding is set; the second field of the options stays at its default.
        const PackListing listing = ListPack(pack, {c.forced, {}});
        EXPECT_TRUE(listing.error.ok()) << c.why << ": " << listing.error.detail;
        EXPECT_EQ(listing.namesEncoding, c.expected) << c.why;
        // With a forced encoding, the test checks only that the first path no longer equals its
        // raw bytes, that is, that a conversion took place, and not the exact text it gives.
        if (c.forced == NamesEncoding::Auto) {
            EXPECT_EQ(PathsOf(listing), c.decoded) << c.why;
        } else {
            EXPECT_NE(PathsOf(listing), std::vector<std::string>{}) << c.why;
            EXPECT_NE(PathsOf(listing)[0], c.raw[0]) << c.why;
        }
    }
}

// RAR 4 names carry no UTF-8 flag here, and they must be detected as the zip names are.
TEST(ListPack, Rar4LegacyNamesAreDetectedToo) {
    ScratchFolder folder;
    ASSERT_TRUE(varneth::testing::WriteFile(
        folder / "gbk.rar", MakeRar4({{"\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4.srt", kSrt, false},
                                      {"\xCB\xAB\xD3\xEF\xD7\xD6\xC4\xBB.ass", kSrt, false}})));
    const PackListing listing = ListPack(folder / "gbk.rar");
    EXPECT_EQ(listing.namesEncoding, NamesEncoding::Gb18030);
    EXPECT_EQ(PathsOf(listing), (std::vector<std::string>{"简体中文.srt", "双语字幕.ass"}));
}

// Three levels are built from the inside out: deep.tgz goes into inner.7z, which goes into
// outer.rar beside a fake zip and a plain srt.
TEST(ListPack, NestedPacksOpenInPlace) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "deep.tgz", {{"a.srt", kSrt}}, {"pax", "gzip", "", ""}));
    ASSERT_TRUE(WritePack(folder / "inner.7z",
                          {{"deep.tgz", testing::ReadAll(folder / "deep.tgz")}, {"b.ass", kSrt}},
                          {"7zip", "", "", ""}));
    ASSERT_TRUE(varneth::testing::WriteFile(
        folder / "outer.rar", MakeRar5({{"inner.7z", testing::ReadAll(folder / "inner.7z"), false},
                                        {"fake.zip", "not a zip at all", false},
                                        {"c.srt", kSrt, false}})));
    const PackListing listing = ListPack(folder / "outer.rar");
    ASSERT_TRUE(listing.error.ok()) << listing.error.detail;
    // A nested pack's entries follow its own entry at once, with paths joined by "/", before the
    // next sibling is listed; fake.zip stays a plain entry because its bytes are not a pack.
    EXPECT_EQ(PathsOf(listing),
              (std::vector<std::string>{"inner.7z", "inner.7z/deep.tgz", "inner.7z/deep.tgz/a.srt",
                                        "inner.7z/b.ass", "fake.zip", "c.srt"}));
    EXPECT_TRUE(listing.entries[0].nestedPack);
    EXPECT_TRUE(listing.entries[1].nestedPack);
    // a.srt lies under inner.7z and deep.tgz, so its depth is 2.
    EXPECT_EQ(listing.entries[2].depth, 2);
    EXPECT_FALSE(listing.entries[4].nestedPack) << "the content decides, not the name";

    const EntryBytes bytes = ReadEntry(folder / "outer.rar", "inner.7z/deep.tgz/a.srt", 1 << 20);
    EXPECT_TRUE(bytes.error.ok()) << bytes.error.detail;
    EXPECT_EQ(bytes.bytes, kSrt);
    EXPECT_FALSE(bytes.truncated);
    // A cap of 5 bytes returns only the first 5 bytes of kSrt and sets truncated.
    const EntryBytes cut = ReadEntry(folder / "outer.rar", "c.srt", 5);
    EXPECT_EQ(cut.bytes, std::string(kSrt).substr(0, 5));
    EXPECT_TRUE(cut.truncated);
    // A path absent from the listing gives NotFound rather than empty bytes.
    EXPECT_EQ(ReadEntry(folder / "outer.rar", "nope.srt", 10).error.kind, PackErrorKind::NotFound);
}

// p5.zip is written first, then the loop runs from level 4 down to 0, so each pN.zip holds the
// already written p(N+1).zip and its own levelN.srt; p0.zip is the outermost.
TEST(ListPack, PacksDeeperThanThreeStayClosed) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "p5.zip", {{"deepest.srt", kSrt}}));
    for (int level = 4; level >= 0; --level) {
        const std::string inner = "p" + std::to_string(level + 1) + ".zip";
        ASSERT_TRUE(WritePack(folder / ("p" + std::to_string(level) + ".zip"),
                              {{inner, testing::ReadAll(folder / inner)},
                               {"level" + std::to_string(level) + ".srt", kSrt}}));
    }
    // The limit is reported as an error while the entries above it are still returned: p1 to p3
    // are opened, p4.zip is listed but not opened, and level4.srt and deepest.srt never appear.
    const PackListing listing = ListPack(folder / "p0.zip");
    EXPECT_EQ(listing.error.kind, PackErrorKind::LimitReached);
    EXPECT_EQ(
        PathsOf(listing),
        (std::vector<std::string>{"p1.zip", "p1.zip/p2.zip", "p1.zip/p2.zip/p3.zip",
                                  "p1.zip/p2.zip/p3.zip/p4.zip", "p1.zip/p2.zip/p3.zip/level3.srt",
                                  "p1.zip/p2.zip/level2.srt", "p1.zip/level1.srt", "level0.srt"}));
    // entries[3] is p1.zip/p2.zip/p3.zip/p4.zip, a real zip that is still not marked nestedPack
    // because it lies past the limit.
    EXPECT_FALSE(listing.entries[3].nestedPack);

    // Extraction takes what lies above the limit and says the limit was reached.
    ExtractOptions options;
    options.targetFolder = folder / "out";
    const ExtractResult result = ExtractPack(folder / "p0.zip", options);
    EXPECT_EQ(result.error.kind, PackErrorKind::LimitReached);
    // Only the srt files of levels 0 to 3 are expected under out; none of the zips appear, and
    // nothing from inside p4.zip does either.
    EXPECT_EQ(testing::FilesUnder(folder / "out"),
              (std::vector<std::string>{"level0.srt", "level1.srt", "level2.srt", "level3.srt"}));
}

TEST(ListPack, HostilePacksEndInATypedError) {
    ScratchFolder folder;
    std::vector<Item> many;
    // There are 20,000 one-byte entries; the zip is stored without compression and the tar uses
    // ustar.
    for (int i = 0; i < 20'000; ++i) {
        many.push_back({"n" + std::to_string(i) + ".srt", "x"});
    }
    ASSERT_TRUE(WritePack(folder / "many.zip", many, {"zip", "", "zip:compression=store", ""}));
    ASSERT_TRUE(WritePack(folder / "many.tar", many, {"ustar", "", "", ""}));
    ASSERT_TRUE(WritePack(folder / "locked.zip", {{"a.srt", kSrt}, {"b.srt", kSrt}},
                          {"zip", "", "zip:encryption=zipcrypt", "secret"}));
    ASSERT_TRUE(WritePack(folder / "whole.7z", {{"a.srt", std::string(200'000, 'a')}},
                          {"7zip", "", "", ""}));
    const std::string whole = testing::ReadAll(folder / "whole.7z");
    // Keeping only the first half of a valid 7z leaves a pack that starts correctly but ends
    // early.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "cut.7z", whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "page.zip",
                                            "<!DOCTYPE html><html>Please log in</html>"));
    const std::string rar = MakeRar5({{"a.srt", std::string(5000, 'a'), false}});
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "cut.rar", rar.substr(0, rar.size() / 2)));

    // A zip declares its count: refused before libarchive reads its directory. A tar is counted.
    const PackListing declared = ListPack(folder / "many.zip");
    EXPECT_EQ(declared.error.kind, PackErrorKind::LimitReached);
    EXPECT_TRUE(declared.entries.empty());
    const PackListing counted = ListPack(folder / "many.tar");
    EXPECT_EQ(counted.error.kind, PackErrorKind::LimitReached);
    EXPECT_EQ(counted.entries.size(), 10'000u);

    // Encryption does not fail the listing: both entries are returned, and each can be marked
    // encrypted.
    const PackListing locked = ListPack(folder / "locked.zip");
    ASSERT_EQ(locked.entries.size(), 2u) << locked.error.detail;
    EXPECT_TRUE(locked.entries[0].encrypted);

    EXPECT_EQ(ListPack(folder / "cut.7z").error.kind, PackErrorKind::Damaged);
    // HTML bytes under a .zip name give Unsupported and no entries; the content decides, not the
    // name.
    EXPECT_EQ(ListPack(folder / "page.zip").error.kind, PackErrorKind::Unsupported);
    EXPECT_TRUE(ListPack(folder / "page.zip").entries.empty());
    // The cut RAR's damage is checked through ReadEntry, as reading a.srt runs into the missing
    // half.
    EXPECT_EQ(ReadEntry(folder / "cut.rar", "a.srt", 10'000).error.kind, PackErrorKind::Damaged);
    EXPECT_EQ(ListPack(folder / "missing.zip").error.kind, PackErrorKind::NotFound);
}

TEST(ListPack, ASingleFileIsAPackOfOneEntry) {
    ScratchFolder folder;
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "movie.chs.srt", kSrt));
    // A raw gzip stream holds no names, so the expected entry is the file name without ".gz"
    // ("movie.srt"), and the inner name "data" is not used.
    ASSERT_TRUE(WritePack(folder / "movie.srt.gz", {{"data", kSrt}}, {"raw", "gzip", "", ""}));
    const PackListing single = ListPack(folder / "movie.chs.srt");
    ASSERT_TRUE(single.error.ok()) << single.error.detail;
    EXPECT_EQ(PathsOf(single), std::vector<std::string>{"movie.chs.srt"});
    // A plain file becomes a single entry named after the file, and the subtitle flag is still set
    // on it.
    EXPECT_TRUE(single.entries[0].subtitle);
    const PackListing gz = ListPack(folder / "movie.srt.gz");
    ASSERT_TRUE(gz.error.ok()) << gz.error.detail;
    EXPECT_EQ(PathsOf(gz), std::vector<std::string>{"movie.srt"});
    EXPECT_EQ(ReadEntry(folder / "movie.srt.gz", "movie.srt", 1000).bytes, kSrt);
}

}  // namespace
}  // namespace varneth::pack
