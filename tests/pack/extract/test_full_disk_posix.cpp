// A full disk, stood for by the file-size limit of a child process: Linux only, where both exist.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "pack/extract/extraction.h"
#include "pack_builder.h"

namespace varneth::pack {
namespace {

using testing::FilesUnder;
using testing::Into;
using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;

TEST(ExtractPack, AFullDiskLeavesNoPartialFile) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "p.zip",
                          {{"small.srt", kSrt}, {"large.srt", std::string(400'000, 'x')}}));
    // The file-size limit stands for a full disk; it applies in a child process only.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100'000, 100'000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const ExtractResult result = ExtractPack(folder / "p.zip", Into(folder / "out"));
        _exit(result.error.kind == PackErrorKind::DiskFull && result.written.size() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "DiskFull expected";
    EXPECT_EQ(FilesUnder(folder / "out"), std::vector<std::string>{"small.srt"});
}

}  // namespace
}  // namespace varneth::pack
