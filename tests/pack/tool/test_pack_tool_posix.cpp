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
#include <string>
#include <string_view>

#include "pack_builder.h"
#include "support/pack_writers.h"
#include "tool_run.h"

// Handed to posix_spawn so the spawned tool inherits this process's environment unchanged.
extern char** environ;

namespace varneth::pack {
namespace {

using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;

// A pseudo-terminal: the tool draws its progress line only when its errors go to a terminal.
bool OpenTerminal(int& master, int& terminal) {
    // O_NOCTTY keeps the new master from becoming the test's controlling terminal, and grantpt and
    // unlockpt must both succeed before the slave side named by ptsname can be opened.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return false;
    }
    // The slave side is what the child later gets as its standard error.
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    return terminal >= 0;
}

// Reads what the terminal shows until `wanted` appears or every writer has closed it; each read
// waits for the tool's next output, bounded only against a hang.
void ReadTerminalUntil(int master, std::string& shown, std::string_view wanted) {
    char buffer[4096];
    // An empty `wanted` never matches, so the loop runs until poll times out or read returns 0 or
    // fails, which on Linux is EIO once the last slave descriptor is closed.
    while (wanted.empty() || shown.find(wanted) == std::string::npos) {
        pollfd fd{master, POLLIN, 0};
        // Sixty seconds with nothing to read ends the reading with whatever was shown; poll
        // returns 0 on a timeout and a negative value on an error.
        if (poll(&fd, 1, 60'000) <= 0) {
            return;
        }
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        shown.append(buffer, std::size_t(n));
    }
}

// Extracts a two-entry pack with standard output discarded and standard error on the terminal,
// then checks that the progress line counted both files and was erased.
TEST(VarnethPackTool, AProgressLineOnlyWhenStandardErrorIsATerminal) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"a.srt", kSrt}, {"b.srt", kSrt}}));
    int master = -1;
    int terminal = -1;
    ASSERT_TRUE(OpenTerminal(master, terminal));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to /dev/null so only standard error reaches the terminal; the dup2 puts the
    // slave on descriptor 2 in the child only.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, terminal, 2);
    std::string tool = VARNETH_PACK_TOOL;
    std::vector<std::string> args = {tool, "extract", (folder / "p.zip").string(), "--to",
                                     (folder / "out").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // arg.data() gives the writable char* that posix_spawn's argv wants, so `args` must stay
        // alive until the spawn call returns.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the slave is closed so that no writer is left once the tool exits and
    // the master read ends; kept open, the read would wait out its full timeout.
    close(terminal);
    std::string shown;
    ReadTerminalUntil(master, shown, {});  // to the end: the tool's exit closes the terminal
    close(master);
    int status = 0;
    // The child is reaped only after the terminal has been drained, so the tool never blocks on a
    // full terminal while the test waits on it.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(shown.find("2 files"), std::string::npos) << shown;
    // \r returns to the start of the line and ESC [K erases to its end, so the last bytes shown
    // leave the line blank.
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the line is cleared at the end";
}

// An interrupt mid-extraction reaches the capped work, which leaves no part file behind, and the
// run ends as cancelled.
TEST(VarnethPackTool, AnInterruptLeavesNothingPartial) {
    ScratchFolder folder;
    // With a 30000-byte chunk and a 1 << 30 (1 GiB) figure, the entry is large enough that
    // extraction is still under way when the signal is sent.
    ASSERT_TRUE(testing::WriteRepeatingZip(folder / "big.zip", "big.bin", std::string(30'000, 'x'),
                                           std::uint64_t{1} << 30));
    int master = -1;
    int terminal = -1;
    ASSERT_TRUE(OpenTerminal(master, terminal));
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
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, terminal, 2);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(terminal);
    // The first progress line comes once the entry's part file holds data: the extraction is
    // under way.
    std::string shown;
    ReadTerminalUntil(master, shown, " MB: ");
    const bool begun = shown.find(" MB: ") != std::string::npos;
    // SIGINT is sent only once progress has shown; otherwise SIGKILL ends the tool so that waitpid
    // returns and the ASSERT on `begun` reports the failure instead of a hang.
    kill(pid, begun ? SIGINT : SIGKILL);
    ReadTerminalUntil(master, shown, {});  // drained to the end: a full terminal blocks the tool
    close(master);
    int status = 0;
    // Checked so that a failed wait cannot leave the status checks below reading the initial 0.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(begun) << "the extraction showed no progress before it ended: " << shown;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
    // std::filesystem::is_empty throws if the path does not exist, so this also requires that the
    // tool created the out folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
}

// One run of the tool and the exit status expected from it; `why` labels any expectation that
// fails.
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
    // Only the first half of a 7z holding 100000 bytes is kept, so listing it meets a truncated
    // archive.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "cut.7z", whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(WritePack(folder / "plain.zip", {{"a.srt", kSrt}}));
    std::filesystem::create_directories(folder / "readonly");
    // Read and execute without write for the owner: creating readonly/x beneath it fails for every
    // user except root.
    std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
    const bool root = geteuid() == 0;  // root writes anywhere: no permission error to see

    // The statuses expected here: 2 for a usage error, 3 encrypted, 4 damaged, 5 not a pack, 8 no
    // permission, 10 not found.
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
                // "@/o1" becomes the scratch path followed by "/o1", because substr(1) keeps the
                // slash after the @.
                arg = folder.path().string() + arg.substr(1);
            }
            args.push_back(arg);
        }
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, c.status) << c.why << "\n" << run.err;
        if (c.status != 0) {
            // Every failing run must also print a message on standard error that begins with the
            // tool's name.
            EXPECT_TRUE(run.err.starts_with("varneth-pack: ")) << c.why << ": " << run.err;
        }
    }
    // Owner write is restored so that ScratchFolder's cleanup can remove whatever sits under
    // readonly.
    std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace varneth::pack
