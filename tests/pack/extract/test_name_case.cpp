// Two entries whose names differ only in letter case are one file on Windows, on any
// case-insensitive file system, and once a folder extracted here is copied there: each must still
// get its own file, on every system, with --overwrite as without it.
#include <gtest/gtest.h>

#include "pack/extract/extraction.h"
#include "pack/naming/name_case.h"
#include "pack/system/utf8_path.h"
#include "pack_builder.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::Item;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;

// Gives the path below the folder with forward slashes, as UTF-8 bytes in a std::string, so it
// compares with the case tables on any platform.
std::string Relative(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::u8string name = file.lexically_relative(folder).generic_u8string();
    return {name.begin(), name.end()};
}

TEST(NameCase, EntriesThatDifferOnlyInCaseEachGetTheirOwnFile) {
    struct Case {
        std::vector<std::string> entries;
        std::vector<std::string> written;  // in the order of the entries
        bool keepFolders;
        const char* why;
    } cases[] = {
        {{"A.srt", "a.srt"}, {"A.srt", "a (2).srt"}, false, "ASCII letters"},
        {{"a.SRT", "a.srt"}, {"a.SRT", "a (2).srt"}, false, "the extension as well"},
        {{"A (2).srt", "a.srt", "A.srt"},
         {"A (2).srt", "a.srt", "A (3).srt"},
         false,
         "a number an entry took in another case"},
        {{"\xC3\x89.srt", "\xC3\xA9.srt"}, {"\xC3\x89.srt", "\xC3\xA9 (2).srt"}, false, "É and é"},
        {{"\xD0\x94.srt", "\xD0\xB4.srt"}, {"\xD0\x94.srt", "\xD0\xB4 (2).srt"}, false, "Д and д"},
        {{"\xEF\xBC\xA1.srt", "\xEF\xBD\x81.srt"},
         {"\xEF\xBC\xA1.srt", "\xEF\xBD\x81 (2).srt"},
         false,
         "full-width Ａ and ａ"},
        {{"\xC3\x9F.srt", "SS.srt"},
         {"\xC3\x9F.srt", "SS.srt"},
         false,
         "ß and SS are two names on Windows too: no full case folding"},
        {{"Sub/a.srt", "sub/A.srt"},
         {"Sub/a.srt", "sub/A (2).srt"},
         true,
         "folders that differ in case are one folder on Windows"},
        {{"a", "A/b.srt", "c.srt"}, {"a", "c.srt"}, true, "a file and a folder of one name"},
    };
    // Traced: "A (2).srt" is taken first, so "A.srt" cannot use 2, because "a (2)" folds onto it,
    // and gets 3. The folded keys of ß and SS differ, so both keep their names. In the last case
    // "A/b.srt" needs a folder "A", which folds onto the file "a" already written, so that entry
    // is skipped.
    for (const Case& c : cases) {
        // A clash in case alone must get a numbered name whether or not the run replaces files.
        for (const bool overwrite : {false, true}) {
            const std::string why = std::string(c.why) + (overwrite ? ", overwriting" : "");
            ScratchFolder folder;
            std::vector<Item> items;
            for (const std::string& entry : c.entries) {
                // Each file's content names its entry, so reading a written file back shows which
                // entry landed there.
                items.emplace_back(entry, "from " + entry);
            }
            ASSERT_TRUE(WritePack(folder / "p.tar", items, {"pax", "", "", ""})) << why;
            ExtractOptions options;
            options.entries = c.entries;
            options.targetFolder = folder / "out";
            options.keepFolders = c.keepFolders;
            options.overwrite = overwrite;
            const ExtractResult result = ExtractPack(folder / "p.tar", options);
            ASSERT_TRUE(result.error.ok()) << why << ": " << result.error.detail;
            std::vector<std::string> written;
            for (const WrittenFile& file : result.written) {
                written.push_back(Relative(file.file, folder / "out"));
                EXPECT_EQ(ReadAll(file.file), "from " + file.entry) << why;
            }
            EXPECT_EQ(written, c.written) << why;
            // Counts every file under out, so no file beyond the listed ones exists.
            EXPECT_EQ(FilesUnder(folder / "out").size(), c.written.size()) << why;
            // Entries without a file must be reported as skipped: here only the file-and-folder
            // case has one.
            EXPECT_EQ(result.skipped.size(), c.entries.size() - c.written.size()) << why;
        }
    }
}

// With overwrite, "A.srt" replaces the file from before. "a.srt" folds onto the name this run has
// just written, so it gets a (2) instead of replacing the first entry's file.
TEST(NameCase, OverwriteStillReplacesAFileOfAnEarlierRun) {
    ScratchFolder folder;
    const auto out = folder / "out";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(varneth::testing::WriteFile(out / "A.srt", "mine"));
    ASSERT_TRUE(WritePack(folder / "p.tar", {{"A.srt", "first"}, {"a.srt", "second"}},
                          {"pax", "", "", ""}));
    ExtractOptions options;
    options.entries = {"A.srt", "a.srt"};
    options.targetFolder = out;
    options.overwrite = true;
    const ExtractResult result = ExtractPack(folder / "p.tar", options);
    ASSERT_TRUE(result.error.ok()) << result.error.detail;
    EXPECT_EQ(FilesUnder(out), (std::vector<std::string>{"A.srt", "a (2).srt"}));
    EXPECT_EQ(ReadAll(out / "A.srt"), "first");
    EXPECT_EQ(ReadAll(out / "a (2).srt"), "second");
}

// Folding upper-cases by simple one-to-one mapping, so ß does not become SS.
TEST(NameCase, KeysFoldAsWindowsComparesNames) {
    EXPECT_EQ(FoldedNameCase("Sub/a.Srt"), FoldedNameCase("SUB/A.srt"));
    EXPECT_EQ(FoldedNameCase("\xC3\xA9"), "\xC3\x89");
    EXPECT_NE(FoldedNameCase("\xC3\x9F"), FoldedNameCase("SS"));
    // Past U+FFFF nothing folds (Deseret 𐐨 and 𐐀); bytes that are not UTF-8 stay as they are.
    EXPECT_EQ(FoldedNameCase("\xF0\x90\x90\xA8"), "\xF0\x90\x90\xA8");
    // A byte that is not UTF-8 is kept as it is, while the ASCII letters around it are still
    // upper-cased.
    EXPECT_EQ(FoldedNameCase("a\xFF"
                             "b"),
              "A\xFF"
              "B");
}

}  // namespace
}  // namespace varneth::pack
