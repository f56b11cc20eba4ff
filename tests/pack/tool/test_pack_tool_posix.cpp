// varneth-pack where it needs what only Linux gives a test: a pseudo-terminal, /dev/stdin, a
// folder that refuses writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "pack_builder.h"
#include "support/pack_writers.h"
#include "tool_run.h"

extern char** environ;

namespace varneth::pack {
namespace {

using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;

TEST(VarnethPackTool, AProgressLineOnlyWhenStandardErrorIsATerminal) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"a.srt", kSrt}, {"b.srt", kSrt}}));
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, terminal, 2);
    std::string tool = VARNETH_PACK_TOOL;
    std::vector<std::string> args = {tool, "extract", (folder / "p.zip").string(), "--to",
                                     (folder / "out").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string shown;
    pollfd fd{master, POLLIN, 0};
    char buffer[4096];
    while (poll(&fd, 1, 200) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        shown.append(buffer, std::size_t(n));
    }
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(shown.find("2 files"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the line is cleared at the end";
}

// An interrupt mid-extraction reaches the capped work, which leaves no part file behind, and the
// run ends as cancelled.
TEST(VarnethPackTool, AnInterruptLeavesNothingPartial) {
    ScratchFolder folder;
    ASSERT_TRUE(testing::WriteRepeatingZip(folder / "big.zip", "big.bin", std::string(30'000, 'x'),
                                           std::uint64_t{1} << 30));
    std::string tool = VARNETH_PACK_TOOL;
    std::vector<std::string> args = {
        tool,      "extract", (folder / "big.zip").string(), "--to", (folder / "out").string(),
        "--entry", "big.bin"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The part file shows the extraction under way.
    const auto begun = [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "out", error)) {
            if (entry.path().extension() == ".part") {
                return true;
            }
        }
        return false;
    };
    int status = 0;
    while (!begun() && waitpid(pid, &status, WNOHANG) == 0) {
        usleep(1000);
    }
    ASSERT_TRUE(begun()) << "the extraction ended before it could be interrupted";
    kill(pid, SIGINT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
}

struct StatusCase {
    std::vector<std::string> args;  // "@" stands for the scratch folder
    int status;
    const char* why;
};

TEST(VarnethPackTool, EachErrorClassHasItsOwnStatusAndAMessage) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "locked.zip", {{"a.srt", kSrt}},
                          {"zip", "", "zip:encryption=zipcrypt", "secret"}));
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "page.zip", "<html>log in</html>"));
    ASSERT_TRUE(
        WritePack(folder / "big.7z", {{"a.srt", std::string(100'000, 'a')}}, {"7zip", "", "", ""}));
    const std::string whole = ReadAll(folder / "big.7z");
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "cut.7z", whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(WritePack(folder / "plain.zip", {{"a.srt", kSrt}}));
    std::filesystem::create_directories(folder / "readonly");
    std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
    const bool root = geteuid() == 0;  // root writes anywhere: no permission error to see

    const StatusCase cases[] = {
        {{"extract", "@/locked.zip", "--to", "@/o1"}, 3, "encrypted"},
        {{"list", "@/cut.7z"}, 4, "damaged or truncated"},
        {{"list", "@/page.zip"}, 5, "a web page, not a pack"},
        {{"extract", "@/plain.zip", "--to", "@/readonly/x"}, root ? 0 : 8, "no permission"},
        {{"list", "@/missing.zip"}, 10, "not found"},
        {{"list", "/dev/stdin"}, 5, "standard input is never read, even by name"},
        {{"extract", "/dev/stdin", "--to", "@/o4"}, 5, "... nor extracted"},
        {{"extract", "@/plain.zip", "--to", "@/o2", "--entry", "b.srt"}, 10, "no such entry"},
        {{"list"}, 2, "no file"},
        {{"list", "--bogus", "@/plain.zip"}, 2, "an unknown option"},
        {{"extract", "@/plain.zip"}, 2, "no target"},
        {{"extract", "@/plain.zip", "--to", "@/o3", "--encoding", "latin9"}, 2, "bad encoding"},
        {{"frobnicate"}, 2, "an unknown command"},
    };
    for (const StatusCase& c : cases) {
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            if (arg.starts_with("@")) {
                arg = folder.path().string() + arg.substr(1);
            }
            args.push_back(arg);
        }
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, c.status) << c.why << "\n" << run.err;
        if (c.status != 0) {
            EXPECT_TRUE(run.err.starts_with("varneth-pack: ")) << c.why << ": " << run.err;
        }
    }
    std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace varneth::pack
