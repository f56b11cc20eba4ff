// The window's client of varneth-pack: the real tool in a capped child lists a pack built here,
// its exit statuses read back as the kinds it meant, and every way a child can end becomes a
// typed error the window can show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "pack/child/pack_process.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using pack::PackErrorKind;

class PackProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("varneth-pack-process-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    static PackToolRun Tool() { return {VARNETH_PACK_TOOL, PackLookCaps()}; }

    std::filesystem::path folder_;
};

TEST_F(PackProcessTest, ListsAPackThroughTheToolWithNamesAsTheyAre) {
    const std::string zip = (folder_ / "season.zip").string();
    ASSERT_TRUE(varneth::testing::WriteFile(
        zip,
        varneth::testing::MakeStoredZip(
            {{"第1集.srt", "1\n"}, {"sub/", "", true}, {"sub/say \"hi\"\\.ass", "abc"}}, true)));
    const PackToolListing listing = ListPackInChild(zip, Tool());
    ASSERT_TRUE(listing.error.ok()) << listing.error.detail;
    EXPECT_EQ(listing.namesEncoding, "utf-8");
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].path, "第1集.srt");
    EXPECT_EQ(listing.entries[0].size, 2u);
    EXPECT_TRUE(listing.entries[0].subtitle);
    EXPECT_EQ(listing.entries[0].kind, "file");
    EXPECT_EQ(listing.entries[1].kind, "folder");
    EXPECT_EQ(listing.entries[2].path, "sub/say \"hi\"\\.ass");
    EXPECT_EQ(listing.entries[2].size, 3u);
}

TEST_F(PackProcessTest, WhatGoesWrongArrivesTyped) {
    const PackToolListing missing = ListPackInChild((folder_ / "gone.zip").string(), Tool());
    EXPECT_EQ(missing.error.kind, PackErrorKind::NotFound);
    EXPECT_NE(missing.error.detail.find("gone.zip"), std::string::npos);
    EXPECT_TRUE(missing.entries.empty());

    platform::ChildCancel cancel;
    cancel.Cancel();
    EXPECT_EQ(ListPackInChild((folder_ / "gone.zip").string(), Tool(), &cancel).error.kind,
              PackErrorKind::Cancelled);
}

// The reader beside the program, missing or unable to run, is named as such: the user reads
// why every pack fails, not a bare "读写文件时出错".
TEST_F(PackProcessTest, AReaderThatCannotRunSaysSo) {
    const std::string pack = (folder_ / "a.zip").string();
    ASSERT_TRUE(testing::WriteFile(pack, testing::MakeStoredZip({{"a.srt", "1\n"}}, true)));
    EXPECT_EQ(ListPackInChild(pack, {(folder_ / "varneth-pack").string(), {}}).error.kind,
              PackErrorKind::ReaderMissing);
    // Not a program: text where the tool should be (named as a program on Windows).
    const std::string notAProgram = (folder_ / "text.exe").string();
    ASSERT_TRUE(testing::WriteFile(notAProgram, "not a program\n"));
    EXPECT_EQ(ListPackInChild(pack, {notAProgram, {}}).error.kind, PackErrorKind::ReaderBroken);
#ifndef _WIN32
    // The loader's own end when a library of the tool's is missing.
    const std::string unloadable = (folder_ / "unloadable").string();
    ASSERT_TRUE(testing::WriteFile(unloadable,
                                   "#!/bin/sh\necho \"$0: error while loading shared libraries: "
                                   "libarchive.so.13\" >&2\nexit 127\n"));
    std::filesystem::permissions(unloadable, std::filesystem::perms::owner_all);
    const PackToolListing broken = ListPackInChild(pack, {unloadable, {}});
    EXPECT_EQ(broken.error.kind, PackErrorKind::ReaderBroken);
    EXPECT_NE(broken.error.detail.find("libarchive.so.13"), std::string::npos);
#endif
    EXPECT_NE(pack::UserMessage(PackErrorKind::ReaderMissing).find("varneth-pack"),
              std::string_view::npos);
    EXPECT_NE(pack::UserMessage(PackErrorKind::ReaderBroken).find("varneth-pack"),
              std::string_view::npos);
}

TEST(PackProcess, EveryEndOfTheChildHasItsKind) {
    struct Case {
        platform::ChildEnd end;
        int exitStatus;
        PackErrorKind kind;
    };
    const Case cases[] = {
        {platform::ChildEnd::Exited, 0, PackErrorKind::None},
        {platform::ChildEnd::Exited, 4, PackErrorKind::Damaged},
        {platform::ChildEnd::Exited, 2,
         PackErrorKind::Io},  // our own usage fault, never the user's
        {platform::ChildEnd::Exited, 99, PackErrorKind::Io},
        {platform::ChildEnd::Signalled, -1, PackErrorKind::TooCostly},
        {platform::ChildEnd::CpuTimeCap, -1, PackErrorKind::TooCostly},
        {platform::ChildEnd::WallTimeCap, -1, PackErrorKind::TooCostly},
        {platform::ChildEnd::OutputCap, -1, PackErrorKind::TooCostly},
        {platform::ChildEnd::MemoryCap, -1, PackErrorKind::TooCostly},
        {platform::ChildEnd::Cancelled, -1, PackErrorKind::Cancelled},
        {platform::ChildEnd::NotStarted, -1, PackErrorKind::Io},
#ifdef _WIN32
        // A DLL of the tool's missing.
        {platform::ChildEnd::Signalled, int(0xC0000135u), PackErrorKind::ReaderBroken},
#endif
    };
    for (const Case& c : cases) {
        platform::ChildResult child;
        child.end = c.end;
        child.exitStatus = c.exitStatus;
        child.signal = c.exitStatus;
        child.errorTail = "noise\nvarneth-pack: message: why\n";
        EXPECT_EQ(ErrorOfToolRun(child).kind, c.kind)
            << platform::ChildEndName(c.end) << c.exitStatus;
    }
    platform::ChildResult silent;  // a library inside the tool ended the process
    silent.end = platform::ChildEnd::Exited;
    silent.exitStatus = 1;
    silent.errorTail = "Fatal Internal Error in libarchive: Out of memory\n";
    EXPECT_EQ(ErrorOfToolRun(silent).kind, PackErrorKind::TooCostly);
    platform::ChildResult damaged;
    damaged.end = platform::ChildEnd::Exited;
    damaged.exitStatus = 4;
    damaged.errorTail = "noise\nvarneth-pack: message: why\n";
    EXPECT_EQ(ErrorOfToolRun(damaged).detail, "varneth-pack: message: why");
    EXPECT_EQ(pack::UserMessage(PackErrorKind::TooCostly), "字幕包太复杂或已损坏，已停止读取");
}

TEST(PackProcess, ExitStatusesReadBackAsTheToolMeantThem) {
    for (int k = int(PackErrorKind::None); k <= int(PackErrorKind::TooCostly); ++k) {
        const auto kind = PackErrorKind(k);
        EXPECT_EQ(KindOfExitStatus(pack::ExitStatus(kind)), kind) << k;
    }
}

}  // namespace
}  // namespace varneth::pack
