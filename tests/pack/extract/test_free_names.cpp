// Entries that share a name each get a free one, past any fixed count of numbers, and without
// counting again from 1 for each.
#include <gtest/gtest.h>

#include <set>

#include "pack/extract/extraction.h"
#include "pack_builder.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using testing::ScratchFolder;

// Ten thousand entries of one name meet a.srt and a (3).srt already on disk. They must take a (2),
// then a (4) onward: the numbers 2 to 10002 less the taken 3 give exactly 10,000 names, so the
// last entry gets 10002.
TEST(FreeNames, TenThousandEntriesOfOneNameEachGetTheirOwn) {
    ScratchFolder folder;
    const std::vector<testing::Item> same(10'000, testing::Item("sub/a.srt", testing::kSrt));
    ASSERT_TRUE(WritePack(folder / "same.zip", same, {"zip", "", "zip:compression=store", ""}));
    const auto out = folder / "out";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(varneth::testing::WriteFile(out / "a.srt", "mine"));
    ASSERT_TRUE(varneth::testing::WriteFile(out / "a (3).srt", "mine too"));

    ExtractOptions options;
    options.targetFolder = out;
    // Only the target folder is set, and the expected paths show "sub" dropped from each written
    // file.
    const ExtractResult result = ExtractPack(folder / "same.zip", options);
    ASSERT_TRUE(result.error.ok()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 10'000u);
    std::set<std::filesystem::path> distinct;
    for (const WrittenFile& file : result.written) {
        distinct.insert(file.file);
    }
    EXPECT_EQ(distinct.size(), 10'000u);
    EXPECT_EQ(result.written.front().file, out / "a (2).srt");
    EXPECT_EQ(result.written.back().file, out / "a (10002).srt");
    EXPECT_EQ(testing::ReadAll(out / "a.srt"), "mine");
    EXPECT_EQ(testing::ReadAll(out / "a (3).srt"), "mine too");
    // The 10,000 new files plus the two placed beforehand, which keep their contents.
    EXPECT_EQ(testing::FilesUnder(out).size(), 10'002u);
}

}  // namespace
}  // namespace varneth::pack
