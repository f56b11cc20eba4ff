// A local process that swaps a subfolder of the target for a link during a run must not carry a
// file outside the target: every step works on the folders held open, never on their paths.
#include "pack/extract/target_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pack/extract/part_file.h"
#include "pack_builder.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::ScratchFolder;

// Where the system cannot make a link (wine; Windows without the right to), there is nothing to
// refuse: the tests that need one say so and stop.
bool MakeFolderLink(const std::filesystem::path& to, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(to, link, ec);
    return !ec;
}

enum class Swap { BeforeTheFileIsCreated, BeforeTheRename, BeforeTheRenameDeeper };

TEST(TargetFolder, ASubfolderSwappedForALinkNeverCarriesAFileOutside) {
    struct Case {
        Swap when;
        const char* folder;   // where the entry goes, relative to the target
        const char* swapped;  // the folder swapped for a link to the outside
        bool written;         // the file is still written, inside the target
        const char* why;
    } cases[] = {
        {Swap::BeforeTheFileIsCreated, "sub", "sub", false, "the link is refused"},
        {Swap::BeforeTheFileIsCreated, "sub/deeper", "sub", false, "a link higher up as well"},
        {Swap::BeforeTheRename, "sub", "sub", true, "the held folder, moved, keeps the file"},
        {Swap::BeforeTheRenameDeeper, "sub/deeper", "sub", true, "the same one level down"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        const auto target = scratch / "target";
        const auto outside = scratch / "outside";
        std::filesystem::create_directories(target);
        std::filesystem::create_directories(outside);
        {
            // Made by an earlier run: this run opens them first after the swap.
            HeldFolder made;
            ASSERT_TRUE(TargetFolder(target).OpenFolder(c.folder, made).ok()) << c.why;
        }
        TargetFolder folder(target);
        auto swap = [&] {
            std::filesystem::rename(target / c.swapped, target / "moved");
            return MakeFolderLink(outside, target / c.swapped);
        };

        PartFile part;
        if (c.when == Swap::BeforeTheFileIsCreated && !swap()) {
            GTEST_SKIP() << "no folder links here";
        }
        const PackError created = part.Create(folder, c.folder);
        EXPECT_EQ(created.ok(), c.written) << c.why;
        if (created.ok()) {
            ASSERT_TRUE(part.Write(testing::kSrt).ok()) << c.why;
            if (!swap()) {
                GTEST_SKIP() << "no folder links here";
            }
            FreeNames names;
            std::filesystem::path written;
            EXPECT_TRUE(part.Commit(target / c.folder / "a.srt", false, names, written).ok())
                << c.why;
        } else {
            EXPECT_EQ(created.kind, PackErrorKind::NoPermission) << c.why;
        }
        EXPECT_TRUE(FilesUnder(outside).empty()) << c.why;
        if (c.written) {
            const std::string kept = std::string(c.folder).replace(0, 3, "moved") + "/a.srt";
            EXPECT_EQ(testing::ReadAll(target / kept), testing::kSrt) << c.why;
        }
    }
}

TEST(TargetFolder, ANameForAnotherFolderIsReachedThroughTheHeldFolderToo) {
    ScratchFolder scratch;
    const auto target = scratch / "target";
    const auto outside = scratch / "outside";
    std::filesystem::create_directories(target);
    std::filesystem::create_directories(outside);
    if (!MakeFolderLink(outside, target / "beside")) {
        GTEST_SKIP() << "no folder links here";
    }
    TargetFolder folder(target);
    FreeNames names;
    std::filesystem::path written;

    {
        PartFile inside;
        ASSERT_TRUE(inside.Create(folder, "").ok());
        EXPECT_EQ(inside.Commit(target / "beside" / "a.srt", false, names, written).kind,
                  PackErrorKind::NoPermission);
        PartFile above;
        ASSERT_TRUE(above.Create(folder, "").ok());
        EXPECT_FALSE(above.Commit(scratch / "outside" / "a.srt", false, names, written).ok());
    }
    EXPECT_TRUE(FilesUnder(outside).empty());
    EXPECT_TRUE(FilesUnder(target).empty()) << "a failed rename leaves no temporary file";
}

// One run holds each folder it opened: a folder swapped for a link after its first file still
// takes the later files itself (where it was moved), never the link's target.
TEST(TargetFolder, AHeldFolderSwappedForALinkLaterStillKeepsEveryFileInside) {
    ScratchFolder scratch;
    const auto target = scratch / "target";
    const auto outside = scratch / "outside";
    std::filesystem::create_directories(outside);
    TargetFolder folder(target);
    FreeNames names;
    const auto writeOne = [&] {
        PartFile part;
        std::filesystem::path written;
        return part.Create(folder, "sub/deeper").ok() && part.Write(testing::kSrt).ok() &&
               part.Commit(target / "sub" / "deeper" / "a.srt", false, names, written).ok();
    };
    ASSERT_TRUE(writeOne());
    std::filesystem::rename(target / "sub", target / "moved");
    if (!MakeFolderLink(outside, target / "sub")) {
        GTEST_SKIP() << "no folder links here";
    }
    EXPECT_TRUE(writeOne());
    EXPECT_TRUE(FilesUnder(outside).empty());
    EXPECT_EQ(FilesUnder(target / "moved"),
              (std::vector<std::string>{"deeper/a (2).srt", "deeper/a.srt"}));
}

// More folders than are held at once: the ones let go are opened again, and a folder removed
// during the run is made again; every file lands where it belongs.
TEST(TargetFolder, ManyFoldersAndARemovedOneEachGetTheirFiles) {
    ScratchFolder scratch;
    const auto target = scratch / "target";
    TargetFolder folder(target);
    FreeNames names;
    const auto writeOne = [&](const std::string& sub) {
        PartFile part;
        std::filesystem::path written;
        return part.Create(folder, sub).ok() && part.Write(sub).ok() &&
               part.Commit(target / sub / "a.srt", false, names, written).ok();
    };
    std::vector<std::string> expected;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            const std::string sub = "f" + std::to_string(i);
            ASSERT_TRUE(writeOne(sub)) << sub;
            expected.push_back(sub + (round == 0 ? "/a.srt" : "/a (2).srt"));
        }
    }
    std::filesystem::remove_all(target / "f149");
    EXPECT_TRUE(writeOne("f149")) << "a removed folder is made again";
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& f) { return f.starts_with("f149/"); }),
                   expected.end());
    expected.push_back("f149/a (3).srt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesUnder(target), expected);
    EXPECT_EQ(testing::ReadAll(target / "f7" / "a (2).srt"), "f7");
}

}  // namespace
}  // namespace varneth::pack
