#include <gtest/gtest.h>

#include "pack/system/utf8_path.h"
#include "pack_builder.h"
#include "support/pack_writers.h"
#include "tool_run.h"

namespace varneth::pack {
namespace {

using testing::kSrt;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WritePack;
using testing::WriteZipWithDamagedNestedTar;

TEST(VarnethPackTool, SniffListAndExtract) {
    ScratchFolder folder;
    const std::string gbkName = "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4.srt";  // 简体中文.srt
    ASSERT_TRUE(varneth::testing::WriteFile(
        folder / "p.zip", varneth::testing::MakeStoredZip(
                              {{gbkName, kSrt, false}, {"a\"b\x01.txt", "x", false}}, false)));
    EXPECT_EQ(RunTool({"sniff", (folder / "p.zip").string()}).out, "zip\n");

    const ToolRun json = RunTool({"list", "--json", (folder / "p.zip").string()});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"namesEncoding\":\"gb18030\",\"entries\":[\n"
              "{\"path\":\"简体中文.srt\",\"id\":\"0\",\"size\":" +
                  std::to_string(std::string(kSrt).size()) +
                  ",\"encrypted\":false,\"subtitle\":true,\"kind\":\"file\",\"nestedPack\":false,"
                  "\"namesEncoding\":\"gb18030\"},\n"
                  "{\"path\":\"a\\\"b\\u0001.txt\",\"id\":\"1\",\"size\":1,\"encrypted\":false,"
                  "\"subtitle\":false,\"kind\":\"file\",\"nestedPack\":false,"
                  "\"namesEncoding\":\"gb18030\"}\n]}\n");

    const ToolRun forced =
        RunTool({"list", "--names-encoding", "cp437", (folder / "p.zip").string()});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out.find("简体中文"), std::string::npos);

    const ToolRun extract =
        RunTool({"extract", (folder / "p.zip").string(), "--to", (folder / "out").string()});
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(extract.out, Utf8FromPath(folder / "out" / PathFromUtf8("简体中文.srt")) + "\n");
    EXPECT_EQ(extract.err, "") << "no progress line when standard error is not a terminal";
    EXPECT_EQ(ReadAll(folder / "out" / PathFromUtf8("简体中文.srt")), kSrt);

    // A single subtitle file, re-encoded with a byte-order mark.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "one.srt", kSrt));
    const ToolRun single = RunTool({"extract", (folder / "one.srt").string(), "--to",
                                    (folder / "single").string(), "--encoding", "utf8-bom"});
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(ReadAll(folder / "single" / "one.srt"), std::string("\xEF\xBB\xBF") + kSrt);
}

// A pack dropped on the program comes as its path alone and is listed; a word that names no file
// is still an unknown command.
TEST(VarnethPackTool, APackAloneIsListed) {
    ScratchFolder folder;
    ASSERT_TRUE(WritePack(folder / "dropped.zip", {{"a.srt", kSrt}}));
    const std::string pack = (folder / "dropped.zip").string();
    const ToolRun alone = RunTool({pack});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, RunTool({"list", pack}).out);
    EXPECT_NE(alone.out.find("a.srt"), std::string::npos) << alone.out;

    const ToolRun missing = RunTool({(folder / "missing.zip").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("unknown command"), std::string::npos) << missing.err;
}

// A nested pack cut short is named on standard error; everything else is listed and extracted,
// and the status says the run was not whole. Ids and names encodings are per entry in JSON.
TEST(VarnethPackTool, ADamagedNestedPackHidesNothingElse) {
    ScratchFolder folder;
    ASSERT_TRUE(WriteZipWithDamagedNestedTar(folder / "outer.zip", kSrt));
    const ToolRun list = RunTool({"list", (folder / "outer.zip").string()});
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
    EXPECT_NE(json.out.find("{\"path\":\"inner.zip/简体.srt\",\"id\":\"1/0\""), std::string::npos)
        << json.out;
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
    ASSERT_TRUE(WritePack(folder / "clash.tar", {{"a", "file"}, {"a/b.srt", kSrt}, {"c.srt", kSrt}},
                          {"pax", "", "", ""}));
    const ToolRun clash =
        RunTool({"extract", (folder / "clash.tar").string(), "--keep-folders", "--entry", "a",
                 "--entry", "a/b.srt", "--entry", "c.srt", "--to", (folder / "clash").string()});
    EXPECT_EQ(testing::FilesUnder(folder / "clash"), (std::vector<std::string>{"a", "c.srt"}));
    EXPECT_NE(clash.err.find("skipped a/b.srt"), std::string::npos) << clash.err;
    EXPECT_EQ(clash.status, 1) << "the entry's own status: a write error";
}

// Names outside the Chinese ANSI code page, in the pack's own name, the target folder's and the
// entries': they reach the tool and come back out as UTF-8 (Windows hands a program its arguments
// in the ANSI code page unless it reads them as UTF-16).
TEST(VarnethPackTool, NamesOutsideTheChineseCodePagePassThroughTheCommandLine) {
    ScratchFolder folder;
    const std::string kana = "\xE3\x81\x8B\xE3\x81\xAA";  // かな
    const std::string emoji = "\xF0\x9F\x98\x80";         // 😀
    ASSERT_TRUE(WritePack(folder / (kana + ".zip"), {{emoji + ".srt", kSrt}}));
    const std::string pack = Utf8FromPath(folder / (kana + ".zip"));
    const std::string out = Utf8FromPath(folder / (kana + emoji));

    const ToolRun list = RunTool({"list", pack});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find(emoji + ".srt"), std::string::npos) << list.out;
    const ToolRun extract = RunTool({"extract", pack, "--to", out});
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(extract.out, Utf8FromPath(PathFromUtf8(out) / PathFromUtf8(emoji + ".srt")) + "\n");
    EXPECT_EQ(ReadAll(PathFromUtf8(out) / PathFromUtf8(emoji + ".srt")), kSrt);
}

}  // namespace
}  // namespace varneth::pack
