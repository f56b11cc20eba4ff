// The window's pack work through varneth-pack in a capped child: the index, an entry's first
// bytes and a plan's extraction come back as the library gives them in process; a plan whose
// target leaves its folder writes nothing; a cancelled extraction leaves no temporary file; and
// the two costly packs of libarchive's test suite end within the caps with a typed error.
#include <gtest/gtest.h>

#include <string>

#include "pack/entry_languages.h"
#include "pack/extraction.h"
#include "pack_builder.h"
#include "platform/pack_child_jobs.h"
#include "support/environment.h"
#include "support/pack_writers.h"

namespace varneth::platform {
namespace {

namespace fs = std::filesystem;
using pack::PackErrorKind;
using pack::testing::ScratchFolder;

PackToolRun Tool(ChildCaps caps = PackLookCaps()) {
    return {VARNETH_PACK_TOOL, caps};
}

std::string Subtitle(const std::string& text, int cues) {
    std::string out;
    for (int i = 1; i <= cues; ++i)
        out += std::to_string(i) + "\n00:00:01,000 --> 00:00:02,000\n" + text + "\n\n";
    return out;
}

TEST(PackChildJobs, AnswerAsTheLibraryDoesInProcess) {
    ScratchFolder scratch;
    const fs::path pack = scratch / "Show.zip";
    const std::string english = Subtitle("We don't have much time.", 400);
    ASSERT_TRUE(
        pack::testing::WritePack(pack, {{"Show.eng.srt", english},
                                        {"Show.简体.srt", Subtitle("我们没有多少时间了。", 3)},
                                        {"notes/readme.txt", "notes"}}));

    const PackIndex index = IndexPackInChild(pack, Tool());
    ASSERT_TRUE(index.listing.error.ok()) << index.listing.error.detail;
    const pack::PackListing local = pack::ListPack(pack);
    const std::vector<pack::LanguageTag> localLanguages = pack::GuessEntryLanguages(pack, local);
    ASSERT_EQ(index.listing.entries.size(), local.entries.size());
    for (std::size_t i = 0; i < local.entries.size(); ++i) {
        EXPECT_EQ(index.listing.entries[i].id, local.entries[i].id);
        EXPECT_EQ(index.listing.entries[i].path, local.entries[i].path);
        EXPECT_EQ(index.listing.entries[i].subtitle, local.entries[i].subtitle);
    }
    EXPECT_EQ(index.languages, localLanguages);

    const pack::EntryId first = index.listing.entries[0].id;
    for (const std::uint64_t most : {std::uint64_t(100), std::uint64_t(1) << 20}) {
        const pack::EntryBytes read = ReadEntryInChild(pack, first, most, Tool());
        const pack::EntryBytes there = pack::ReadEntry(pack, first, most);
        ASSERT_TRUE(read.error.ok()) << read.error.detail;
        EXPECT_EQ(read.bytes, there.bytes);
        EXPECT_EQ(read.truncated, there.truncated);
        EXPECT_EQ(read.truncated, most < english.size());
    }
    EXPECT_EQ(ReadEntryInChild(pack, {{42}}, 100, Tool()).error.kind, PackErrorKind::NotFound);

    pack::ExtractOptions options;
    options.targetFolder = scratch / "out";
    const pack::ExtractionPlan plan = pack::MakePlan(pack, index.listing, options, index.languages);
    int progressLines = 0;
    const pack::ExtractResult result =
        ExtractInChild(plan, Tool(PackExtractCaps()), nullptr,
                       [&](const pack::ExtractProgress&) { ++progressLines; });
    ASSERT_TRUE(result.complete()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 2u);
    EXPECT_EQ(pack::testing::ReadAll(result.written[0].file), english);
    EXPECT_GT(progressLines, 0);
}

TEST(PackChildJobs, APlanWhoseTargetLeavesItsFolderWritesNothing) {
    ScratchFolder scratch;
    const fs::path pack = scratch / "a.zip";
    ASSERT_TRUE(pack::testing::WritePack(pack, {{"a.srt", pack::testing::kSrt}}));
    pack::ExtractOptions options;
    options.targetFolder = scratch / "out";
    pack::ExtractionPlan plan = pack::MakePlan(pack, pack::ListPack(pack), options, {});
    ASSERT_EQ(plan.entries.size(), 1u);
    plan.entries[0].target = scratch / "out" / ".." / "escaped.srt";
    const pack::ExtractResult result = ExtractInChild(plan, Tool(PackExtractCaps()));
    EXPECT_FALSE(result.error.ok());
    EXPECT_TRUE(result.written.empty());
    EXPECT_FALSE(fs::exists(scratch / "escaped.srt"));
}

TEST(PackChildJobs, ACancelledExtractionLeavesNoTemporaryFile) {
    ScratchFolder scratch;
    const fs::path pack = scratch / "Big.zip";
    ASSERT_TRUE(pack::testing::WriteZerosZip(pack, "big.srt", 200u << 20));
    pack::ExtractOptions options;
    options.targetFolder = scratch / "out";
    const pack::ExtractionPlan plan = pack::MakePlan(pack, pack::ListPack(pack), options, {});
    ChildCancel cancel;
    // Cancelled at its first news: the child is then writing the file under its temporary name.
    const pack::ExtractResult result =
        ExtractInChild(plan, Tool(PackExtractCaps()), &cancel,
                       [&](const pack::ExtractProgress&) { cancel.Cancel(); });
    EXPECT_EQ(result.error.kind, PackErrorKind::Cancelled) << result.error.detail;
    EXPECT_EQ(pack::testing::FilesUnder(scratch / "out"), std::vector<std::string>{});
}

class CostlyPackInChild : public ::testing::TestWithParam<const char*> {};

TEST_P(CostlyPackInChild, EndsWithinTheCapsWithATypedError) {
    const fs::path pack = fs::path(VARNETH_LIBARCHIVE_FIXTURES) / GetParam();
    if (!fs::exists(pack))
        GTEST_SKIP() << "the libarchive test packs are not beside the clone: " << pack;
    // Only a memory cap refuses the RAR decoder's tables of near a gigabyte.
    if (std::string(GetParam()) == "test_read_format_rar_unbound_staticdata.rar" &&
        testing::RunningUnderWine()) {
        GTEST_SKIP() << "wine does not enforce a job's memory limit: the RAR decoder gets its "
                        "tables and reads the pack to its end";
    }
    // Refused by a cap, as damaged data where the refused memory looks like that, or by the
    // pack's own limits where the reader's memory holds out until the expansion guard sees a bomb.
    const auto costly = [](const pack::PackError& error) {
        return error.kind == PackErrorKind::TooCostly || error.kind == PackErrorKind::Damaged ||
               error.kind == PackErrorKind::LimitReached;
    };
    const PackIndex index = IndexPackInChild(pack, Tool());
    EXPECT_TRUE(costly(index.listing.error)) << index.listing.error.detail;
    const pack::EntryBytes read = ReadEntryInChild(pack, {{0}}, 1 << 20, Tool());
    EXPECT_TRUE(costly(read.error)) << read.error.detail;

    ScratchFolder scratch;
    pack::ExtractionPlan plan;
    plan.pack = pack;
    plan.folder = scratch / "out";
    pack::PlannedEntry entry;
    entry.id = {{0}};
    entry.entry = "data";
    entry.target = plan.folder / "data";
    plan.entries.push_back(entry);
    const pack::ExtractResult result = ExtractInChild(plan, Tool(PackExtractCaps()));
    EXPECT_TRUE(costly(result.error)) << result.error.detail;
    EXPECT_EQ(pack::testing::FilesUnder(plan.folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LibarchiveTests, CostlyPackInChild,
                         ::testing::Values("test_read_filter_gzip_recursive.gz",
                                           "test_read_format_rar_unbound_staticdata.rar"));

}  // namespace
}  // namespace varneth::platform
