// varneth-pack end to end: the built binary run as a child, its exit status, standard output and
// standard error, with a standard input that never ends (the tool must not wait on it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "pack_builder.h"
#include "support/pack_writers.h"
#include "tool_run.h"

// The process environment, passed to posix_spawn so the child inherits it.
extern char** environ;

namespace varneth::pack {
namespace {

using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;

TEST(VarnethPackTool, SniffListAndExtract) {
    ScratchFolder folder;
    // The name's bytes are in a legacy encoding, not UTF-8, so listing must detect the names
    // encoding and print the name as UTF-8.
    const std::string gbkName = "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4.srt";  // 简体中文.srt
    ASSERT_TRUE(varneth::testing::WriteFile(
        folder / "p.zip", varneth::testing::MakeStoredZip(
                              {{gbkName, kSrt, false}, {"a\"b\x01.txt", "x", false}}, false)));
    EXPECT_EQ(RunTool({"sniff", (folder / "p.zip").string()}).out, "zip\n");

    const ToolRun json = RunTool({"list", "--json", (folder / "p.zip").string()});
    EXPECT_EQ(json.status, 0) << json.err;
    // Ids are entry positions as strings, and the names encoding appears both for the whole pack
    // and on each entry.
    EXPECT_EQ(json.out,
              "{\"namesEncoding\":\"gb18030\",\"entries\":[\n"
              "{\"path\":\"简体中文.srt\",\"id\":\"0\",\"size\":" +
                  std::to_string(std::string(kSrt).size()) +
                  ",\"encrypted\":false,\"subtitle\":true,\"kind\":\"file\",\"nestedPack\":false,"
                  "\"namesEncoding\":\"gb18030\"},\n"
                  "{\"path\":\"a\\\"b\\u0001.txt\",\"id\":\"1\",\"size\":1,\"encrypted\":false,"
                  "\"subtitle\":false,\"kind\":\"file\",\"nestedPack\":false,"
                  "\"namesEncoding\":\"gb18030\"}\n]}\n");

    // Forcing cp437 overrides detection, so the same name bytes no longer come out as the Chinese
    // name.
    const ToolRun forced =
        RunTool({"list", "--names-encoding", "cp437", (folder / "p.zip").string()});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out.find("简体中文"), std::string::npos);

    const ToolRun extract =
        RunTool({"extract", (folder / "p.zip").string(), "--to", (folder / "out").string()});
    EXPECT_EQ(extract.status, 0) << extract.err;
    // Extract prints each written file's full path, one per line.
    EXPECT_EQ(extract.out, (folder / "out" / "简体中文.srt").string() + "\n");
    EXPECT_EQ(extract.err, "") << "no progress line when standard error is not a terminal";
    EXPECT_EQ(ReadAll(folder / "out" / "简体中文.srt"), kSrt);

    // A single subtitle file, re-encoded with a byte-order mark.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "one.srt", kSrt));
    // A plain subtitle, not a pack, is extracted as itself; utf8-bom puts the byte-order mark EF
    // BB BF before the text.
    const ToolRun single = RunTool({"extract", (folder / "one.srt").string(), "--to",
                                    (folder / "single").string(), "--encoding", "utf8-bom"});
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(ReadAll(folder / "single" / "one.srt"), std::string("\xEF\xBB\xBF") + kSrt);
}

TEST(VarnethPackTool, AProgressLineOnlyWhenStandardErrorIsATerminal) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "p.zip", {{"a.srt", kSrt}, {"b.srt", kSrt}}));
    // A pseudo-terminal: the master end stays here and the other end becomes the child's standard
    // error. Standard output goes to /dev/null, so only standard error is a terminal.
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
    // VARNETH_PACK_TOOL is the built binary's path, given to the build as a macro.
    std::string tool = VARNETH_PACK_TOOL;
    std::vector<std::string> args = {tool, "extract", (folder / "p.zip").string(), "--to",
                                     (folder / "out").string()};
    std::vector<char*> argv;
    // argv points into args, which must outlive posix_spawn; the list must end in a null pointer.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the terminal end is closed so that only the child holds it.
    close(terminal);
    int status = 0;
    // Reading starts after the child has exited. Poll's 200 ms timeout ends the loop once nothing
    // more is buffered, and a read of zero or less ends it at once.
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
    // A carriage return followed by the erase-to-end-of-line sequence: the progress line is wiped
    // before the tool exits.
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the line is cleared at the end";
}

// A nested pack cut short is named on standard error; everything else is listed and extracted,
// and the status says the run was not whole. Ids and names encodings are per entry in JSON.
TEST(VarnethPackTool, ADamagedNestedPackHidesNothingElse) {
    ScratchFolder folder;
    // The 20 000-byte second entry means the 5000-byte cut below keeps in0.srt whole but breaks
    // in1.srt, which is why in0.srt is still extracted.
    ASSERT_TRUE(WritePack(folder / "inner.tar",
                          {{"in0.srt", kSrt}, {"in1.srt", std::string(20'000, 'x')}},
                          {"ustar", "", "", ""}));
    const std::string tar = ReadAll(folder / "inner.tar");
    ASSERT_TRUE(WritePack(folder / "outer.zip", {{"inner.tar", tar.substr(0, 5000)},
                                                 {"good0.srt", kSrt},
                                                 {"good1.srt", kSrt},
                                                 {"good2.srt", kSrt}}));
    const ToolRun list = RunTool({"list", (folder / "outer.zip").string()});
    // Status 4 is the damaged-or-truncated class of the status table below. The good entries are
    // still listed, and the broken pack is named on standard error.
    EXPECT_EQ(list.status, 4) << list.err;
    EXPECT_NE(list.out.find("good2.srt"), std::string::npos) << list.out;
    EXPECT_NE(list.err.find("inner.tar"), std::string::npos) << list.err;

    const ToolRun extract =
        RunTool({"extract", (folder / "outer.zip").string(), "--to", (folder / "out").string()});
    EXPECT_EQ(extract.status, 4) << "incomplete: " << extract.err;
    EXPECT_EQ(testing::FilesUnder(folder / "out"),
              (std::vector<std::string>{"good0.srt", "good1.srt", "good2.srt", "in0.srt"}));
    EXPECT_NE(extract.err.find("skipped inner.tar"), std::string::npos) << extract.err;

    const std::string gbkInner =
        varneth::testing::MakeStoredZip({{"\xBC\xF2\xCC\xE5.srt", kSrt, false}}, false);
    ASSERT_TRUE(varneth::testing::WriteFile(
        folder / "mixed.zip", varneth::testing::MakeStoredZip(
                                  {{"a.srt", kSrt, false}, {"inner.zip", gbkInner, false}}, true)));
    const ToolRun json = RunTool({"list", "--json", (folder / "mixed.zip").string()});
    EXPECT_EQ(json.status, 0) << json.err;
    // A nested entry's id joins the outer and inner positions with '/', and its path is prefixed
    // with the nested pack's name.
    EXPECT_NE(json.out.find("{\"path\":\"inner.zip/简体.srt\",\"id\":\"1/0\""), std::string::npos)
        << json.out;
    // Inner entries and the outer pack each carry their own names encoding.
    EXPECT_NE(json.out.find("\"nestedPack\":false,\"namesEncoding\":\"gb18030\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"nestedPack\":true,\"namesEncoding\":\"utf-8\"}"), std::string::npos)
        << json.out;

    // The inner entry by its id, and a file "a" before "a/b.srt" under kept folders: an error
    // for that entry, not for the run.
    const ToolRun byId = RunTool({"extract", (folder / "mixed.zip").string(), "--id", "1/0", "--to",
                                  (folder / "byid").string()});
    EXPECT_EQ(byId.status, 0) << byId.err;
    EXPECT_EQ(testing::FilesUnder(folder / "byid"), std::vector<std::string>{"简体.srt"});
    // With --keep-folders, writing a/b.srt needs a folder named "a" where the file "a" has just
    // been written.
    ASSERT_TRUE(WritePack(folder / "clash.tar", {{"a", "file"}, {"a/b.srt", kSrt}, {"c.srt", kSrt}},
                          {"pax", "", "", ""}));
    const ToolRun clash =
        RunTool({"extract", (folder / "clash.tar").string(), "--keep-folders", "--entry", "a",
                 "--entry", "a/b.srt", "--entry", "c.srt", "--to", (folder / "clash").string()});
    EXPECT_EQ(testing::FilesUnder(folder / "clash"), (std::vector<std::string>{"a", "c.srt"}));
    EXPECT_NE(clash.err.find("skipped a/b.srt"), std::string::npos) << clash.err;
    // The run's status is that entry's own write error (1), not the incomplete status 4.
    EXPECT_EQ(clash.status, 1) << "the entry's own status: a write error";
}

// One command line, the exit status it must give, and the reason shown when it doesn't.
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
    // Half of a 7z archive: a damaged, truncated pack.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "cut.7z", whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(WritePack(folder / "plain.zip", {{"a.srt", kSrt}}));
    std::filesystem::create_directories(folder / "readonly");
    std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
    // When run as root, the read-only folder is still writable, so that case expects success.
    const bool root = geteuid() == 0;  // root writes anywhere: no permission error to see

    // Classes: 2 usage, 3 encrypted, 4 damaged, 5 not a pack, 8 permission, 10 not found.
    // /dev/stdin must be refused as not a pack, since reading it would wait forever.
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
        // Each argument is copied, so replacing "@" with the folder path leaves the table
        // unchanged.
        for (std::string arg : c.args) {
            if (arg.starts_with("@")) {
                arg = folder.path().string() + arg.substr(1);
            }
            args.push_back(arg);
        }
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, c.status) << c.why << "\n" << run.err;
        if (c.status != 0) {
            // Every failing run's message starts with the tool's name.
            EXPECT_TRUE(run.err.starts_with("varneth-pack: ")) << c.why << ": " << run.err;
        }
    }
    // Full owner rights are given back so the scratch folder and its contents can be removed
    // afterwards.
    std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace varneth::pack
