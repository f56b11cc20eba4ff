// Names from a pack as any system must take them: what Windows forbids or reserves, characters
// outside the Chinese ANSI code page, paths past 260 characters; and a file another program holds
// open. The same tests run on Linux and on Windows: a pack extracted on one may be copied to the
// other.
#include <gtest/gtest.h>

#include <algorithm>

#include "pack/extract/extraction.h"
#include "pack/system/utf8_path.h"
#include "pack_builder.h"
#include "support/pack_writers.h"
#include "system_files.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::Item;
using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;

ExtractResult ExtractInto(const std::filesystem::path& pack, const std::filesystem::path& folder,
                          bool keepFolders, bool overwrite = false,
                          std::vector<std::string> entries = {}) {
    ExtractOptions options;
    options.entries = std::move(entries);  // chosen by name: any entry, subtitle or not
    options.targetFolder = folder;
    options.keepFolders = keepFolders;
    options.overwrite = overwrite;
    return ExtractPack(pack, options);
}

TEST(FileNames, NamesWindowsRefusesLandUnderSafeNames) {
    struct Case {
        const char* entry;
        const char* written;
        const char* why;
    } cases[] = {
        {"ab:c.srt", "ab_c.srt", "a colon names a stream on Windows"},
        {"a:b.srt", "b.srt", "a drive letter names a place outside"},
        {"CON.srt", "CON_.srt", "a device name, whatever the extension"},
        {"com1", "com1_", "a device name, whatever the case"},
        {"name. ", "name", "trailing dot and space"},
        {"name.srt. . ", "name.srt", "the same after an extension"},
        {"sub. /x.srt", "sub/x.srt", "a folder with a trailing dot and space"},
        {"AUX/NUL.srt", "AUX_/NUL_.srt", "reserved names as folders too"},
        {"what?<>|\"*.srt", "what______.srt", "the other refused characters"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        ASSERT_TRUE(WritePack(folder / "p.zip", {{c.entry, kSrt}})) << c.why;
        const ExtractResult result =
            ExtractInto(folder / "p.zip", folder / "out", true, false, {c.entry});
        EXPECT_TRUE(result.error.ok()) << c.why << ": " << result.error.detail;
        EXPECT_EQ(FilesUnder(folder / "out"), std::vector<std::string>{c.written}) << c.why;
    }
}

TEST(FileNames, CharactersOutsideTheChineseCodePageSurvive) {
    const std::vector<std::string> names = {
        "\xE3\x81\x8B\xE3\x81\xAA\xE3\x82\xAB\xE3\x83\x8A.srt",   // kana
        "\xF0\x9F\x98\x80 smile.srt",                             // an emoji (a surrogate pair)
        "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.srt",               // Hangul
        "\xE7\xB9\x81\xE9\xAB\x94/\xE7\xAE\x80\xE4\xBD\x93.srt",  // traditional, simplified
    };
    for (const char* format : {"zip", "7zip", "pax"}) {
        ScratchFolder folder;
        std::vector<Item> items;
        for (const std::string& name : names) {
            items.emplace_back(name, name);
        }
        ASSERT_TRUE(WritePack(folder / "p.bin", items, {format, "", "", ""})) << format;
        const ExtractResult result = ExtractInto(folder / "p.bin", folder / "out", true);
        EXPECT_TRUE(result.error.ok()) << format << ": " << result.error.detail;
        std::vector<std::string> expected = names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesUnder(folder / "out"), expected) << format;
        for (const std::string& name : names) {
            EXPECT_EQ(ReadAll(folder / "out" / PathFromUtf8(name)), name) << format;
        }
    }
}

// A folder where a file would go is a taken name on every system, whether the run replaces
// files or not: the file goes beside it under the next free name and the folder stays as it was.
TEST(FileNames, AFolderOfTheSameNameIsATakenName) {
    for (const bool overwrite : {false, true}) {
        ScratchFolder folder;
        ASSERT_TRUE(WritePack(folder / "p.zip", {{"a.srt", kSrt}}));
        std::filesystem::create_directories(folder / "out" / "a.srt" / "inside");
        const ExtractResult result =
            ExtractInto(folder / "p.zip", folder / "out", false, overwrite);
        EXPECT_TRUE(result.error.ok()) << overwrite << ": " << result.error.detail;
        EXPECT_EQ(FilesUnder(folder / "out"), std::vector<std::string>{"a (2).srt"}) << overwrite;
        EXPECT_TRUE(std::filesystem::is_directory(folder / "out" / "a.srt" / "inside"));
    }
}

TEST(FileNames, PathsPast260CharactersWork) {
    ScratchFolder folder;
    const std::string part(100, 'p');
    // The chosen folder itself is past 260 characters, and so is each entry's path inside it.
    const std::filesystem::path target = folder / part / part / part;
    const std::string entry = part + "/" + part + "/" + std::string(90, 'e') + ".srt";
    ASSERT_GT(target.native().size() + entry.size(), 600u);
    ASSERT_TRUE(WritePack(folder / "p.zip", {{entry, kSrt}, {"short.srt", kSrt}}));
    const ExtractResult result = ExtractInto(folder / "p.zip", target, true);
    ASSERT_TRUE(result.error.ok()) << result.error.detail;
    ASSERT_EQ(result.written.size(), 2u);
    EXPECT_EQ(result.written[0].file, target / PathFromUtf8(entry));
    // Read back by the long form: the runtime's folder listing (mingw) does not take it.
    const std::filesystem::path seen = testing::WithoutLengthLimit(target);
    EXPECT_EQ(ReadAll(seen / part / part / (std::string(90, 'e') + ".srt")), kSrt);
    EXPECT_EQ(ReadAll(seen / "short.srt"), kSrt);
    testing::RemoveTree(folder / part);
}

TEST(FileNames, AFileHeldOpenGivesAClearMessageAndLeavesNothingPartial) {
    ScratchFolder folder;
    const auto out = folder / "out";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(varneth::testing::WriteFile(out / "a.srt", "mine"));
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"a.srt", kSrt}}));
    {
        testing::HeldOpen held(out / "a.srt");
        if (!held.held()) {
            GTEST_SKIP() << "no file is locked by being held open here";
        }
        const ExtractResult result = ExtractInto(folder / "p.zip", out, false, true);
        EXPECT_EQ(result.error.kind, PackErrorKind::NoPermission);
        EXPECT_NE(result.error.detail.find("open in another program"), std::string::npos)
            << result.error.detail;
        EXPECT_TRUE(result.written.empty());
    }
    EXPECT_EQ(FilesUnder(out), std::vector<std::string>{"a.srt"}) << "no temporary file is left";
    EXPECT_EQ(ReadAll(out / "a.srt"), "mine");
}

}  // namespace
}  // namespace varneth::pack
