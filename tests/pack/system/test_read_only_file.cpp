// A file read at any offset by its whole name: what a video is read through, past 260 characters
// and by a Chinese name on both systems, and nothing but a regular file.
#include <gtest/gtest.h>

#include <string>

#include "pack/extract/target_folder.h"
#include "pack/system/read_only_file.h"
#include "pack/system/utf8_path.h"
#include "pack_builder.h"
#include "support/pack_writers.h"
#include "system_files.h"

namespace varneth::pack {
namespace {

namespace fs = std::filesystem;
using native::ReadOnlyFile;
using testing::ScratchFolder;

// Fills a buffer of the asked size, then trims it to the count the read returned. A negative count
// becomes "<error>", so a failed read never looks like a short one. For example, offset 12 with
// size 100 on the 16-byte file returns 4, and the result is trimmed to "cdef".
std::string ReadAt(const ReadOnlyFile& file, std::uint64_t offset, std::size_t size) {
    std::string out(size, '\0');
    const std::int64_t n = file.ReadAt(offset, out.data(), size);
    out.resize(n > 0 ? std::size_t(n) : 0);
    return n < 0 ? "<error>" : out;
}

TEST(ReadOnlyFile, ReadsAtAnyOffsetUpToItsEnd) {
    const ScratchFolder scratch;
    const std::string content = "0123456789abcdef";
    ASSERT_TRUE(varneth::testing::WriteFile(scratch / "视频.mkv", content));
    ReadOnlyFile file;
    // Open's result is false when it succeeded; on failure it compares equal to a std::errc, as
    // the next test shows.
    ASSERT_FALSE(file.Open(scratch / "视频.mkv"));
    EXPECT_EQ(file.size(), content.size());
    struct Case {
        std::uint64_t offset;
        std::size_t size;
        std::string expected;
    };
    // Reading at the end (16) or past it (1000) gives an empty string rather than "<error>": a
    // read with nothing left is a zero-length read, not a failure.
    const Case cases[] = {
        {0, 4, "0123"}, {10, 4, "abcd"}, {12, 100, "cdef"}, {16, 4, ""}, {1000, 4, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAt(file, c.offset, c.size), c.expected) << c.offset;
    }
}

TEST(ReadOnlyFile, OpensOnlyARegularFileThatIsThere) {
    const ScratchFolder scratch;
    fs::create_directory(scratch / "folder");
    ReadOnlyFile file;
    EXPECT_EQ(file.Open(scratch / "missing.mkv"), std::errc::no_such_file_or_directory);
    // A folder fails to open with some error, and the object is left not valid.
    EXPECT_TRUE(file.Open(scratch / "folder"));
    EXPECT_FALSE(file.valid());
}

TEST(ReadOnlyFile, AFilePast260CharactersIsReadWhereItLies) {
    const ScratchFolder scratch;
    const std::string part = "\xE8\xA7\x86\xE9\xA2\x91 " + std::string(97, 'v');  // 视频 vvv...
    const fs::path folder =
        scratch.path() / PathFromUtf8(part) / PathFromUtf8(part) / PathFromUtf8(part);
    ASSERT_TRUE(TargetFolder(folder).Open().ok());
    const fs::path video = folder / "Film.mkv";
    ASSERT_GT(video.native().size(), 300u);
    // The content is written through the unlimited form of the path, while Open below gets the
    // plain long path and must reach the file by itself.
    ASSERT_TRUE(varneth::testing::WriteFile(testing::WithoutLengthLimit(video), "matroska"));
    {
        // The file lives in its own scope, so no handle is open when the tree is removed.
        ReadOnlyFile file;
        ASSERT_FALSE(file.Open(video));
        // The 8-byte content from offset 3 holds five bytes, so asking for 100 returns just those
        // five.
        EXPECT_EQ(ReadAt(file, 3, 100), "roska");
    }
    testing::RemoveTree(scratch.path() / PathFromUtf8(part));
}

}  // namespace
}  // namespace varneth::pack
