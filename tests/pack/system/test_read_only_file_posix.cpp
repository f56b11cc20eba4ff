// Linux only: a named pipe under a video's name. Opening it for reading would wait for a writer
// that never comes; it is refused at once instead.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pack/system/read_only_file.h"
#include "pack_builder.h"

namespace varneth::pack {
namespace {

TEST(ReadOnlyFilePosix, APipeIsRefusedWithoutWaiting) {
    const testing::ScratchFolder scratch;
    const auto pipe = scratch / "film.mkv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    native::ReadOnlyFile file;
    EXPECT_EQ(file.Open(pipe), std::errc::invalid_argument);
}

}  // namespace
}  // namespace varneth::pack
