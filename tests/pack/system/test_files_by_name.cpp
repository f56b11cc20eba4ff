// A file asked about and opened by its whole name: what a reader learns of it before opening, and
// a pack that lies past 260 characters, which every reader opens where it lies.
#include <gtest/gtest.h>

#include <functional>

#include "pack/archive/pack_listing.h"
#include "pack/archive/sniff.h"
#include "pack/archive/zip_directory.h"
#include "pack/extract/extraction.h"
#include "pack/extract/target_folder.h"
#include "pack/system/files_by_name.h"
#include "pack/system/utf8_path.h"
#include "pack_builder.h"
#include "support/pack_writers.h"
#include "system_files.h"

namespace varneth::pack {
namespace {

namespace fs = std::filesystem;
const std::string kSrt = testing::kSrt;
using native::FileFacts;
using native::LookAtFile;
using testing::ScratchFolder;

TEST(FilesByName, WhatAReaderLearnsBeforeOpening) {
    const ScratchFolder scratch;
    ASSERT_TRUE(varneth::testing::WriteFile(scratch / "a.srt", kSrt));
    fs::create_directory(scratch / "folder");
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: this system cannot make it
        bool exists, regular, link;
        std::uint64_t size;
        bool folder = false;
    };
    const auto linkTo = [](const char* target) {
        return [target](const fs::path& at) {
            std::error_code ec;
            fs::create_symlink(target, at, ec);
            return !ec;
        };
    };
    const auto nothing = [](const fs::path&) { return true; };
    const std::vector<Case> cases = {
        {"a.srt", nothing, true, true, false, kSrt.size()},
        {"folder", nothing, true, false, false, 0, true},
        {"missing.srt", nothing, false, false, false, 0},
        {"link to a.srt", linkTo("a.srt"), true, true, true, kSrt.size()},
        {"link to nothing", linkTo("gone.srt"), false, false, true, 0},
        {"link to the folder", linkTo("folder"), true, false, true, 0, true},
    };
    for (const Case& c : cases) {
        const fs::path file = scratch / c.name;
        if (!c.make(file)) {
            continue;  // no links here (wine): the rows without one still run
        }
        const FileFacts facts = LookAtFile(file);
        EXPECT_EQ(facts.exists, c.exists) << c.name;
        EXPECT_EQ(facts.regular, c.regular) << c.name;
        EXPECT_EQ(facts.link, c.link) << c.name;
        EXPECT_EQ(facts.size, c.size) << c.name;
        EXPECT_EQ(facts.folder, c.folder) << c.name;
    }

    // A change of content shows in the facts, as the record of a stopped extraction compares them.
    const FileFacts before = LookAtFile(scratch / "a.srt");
    ASSERT_TRUE(varneth::testing::WriteFile(scratch / "a.srt", kSrt + "more"));
    const FileFacts after = LookAtFile(scratch / "a.srt");
    EXPECT_TRUE(after.size != before.size || after.modified != before.modified);

    EXPECT_FALSE(native::RemoveFile(scratch / "a.srt"));
    EXPECT_FALSE(LookAtFile(scratch / "a.srt").exists);
    EXPECT_TRUE(native::RemoveFile(scratch / "a.srt")) << "a missing file is an error";
}

TEST(FilesByName, APackPast260CharactersIsReadWhereItLies) {
    const ScratchFolder scratch;
    // Chinese in each part: 100 characters each, the pack's path past 300 on every system.
    const std::string part = "\xE5\xAD\x97\xE5\xB9\x95 " + std::string(97, 'p');  // 字幕 ppp...
    const fs::path folder =
        scratch.path() / PathFromUtf8(part) / PathFromUtf8(part) / PathFromUtf8(part);
    ASSERT_TRUE(TargetFolder(folder).Open().ok());  // made by a form that passes 260 characters
    const fs::path pack = folder / "Show.zip";
    ASSERT_GT(pack.native().size(), 300u);
    ASSERT_TRUE(testing::WritePack(testing::WithoutLengthLimit(pack),
                                   {{"Show.srt", kSrt}, {"notes.txt", "notes"}}));
    if (fs::path::preferred_separator == '\\') {  // Windows: the long form, past any limit
        EXPECT_TRUE(native::ReadableName(pack).u8string().starts_with(u8R"(\\?\)"));
    }

    const FileFacts facts = LookAtFile(pack);
    EXPECT_TRUE(facts.regular);
    EXPECT_GT(facts.size, 0u);
    EXPECT_EQ(SniffFile(pack).kind, FileKind::Zip);
    EXPECT_EQ(ReadZipDirectorySize(pack, 100).entries, 2u);
    const PackListing listing = ListPack(pack);
    ASSERT_TRUE(listing.error.ok()) << listing.error.detail;
    ASSERT_EQ(listing.entries.size(), 2u);
    const EntryBytes read = ReadEntry(pack, listing.entries[0].id, 1 << 20);
    ASSERT_TRUE(read.error.ok()) << read.error.detail;
    EXPECT_EQ(read.bytes, kSrt);
    const ExtractResult result = ExtractPack(pack, testing::Into(scratch / "out"));
    ASSERT_TRUE(result.complete()) << result.error.detail;
    EXPECT_EQ(testing::ReadAll(scratch / "out" / "Show.srt"), kSrt);
    testing::RemoveTree(scratch.path() / PathFromUtf8(part));
}

}  // namespace
}  // namespace varneth::pack
