// Two tiny packs from libarchive's own test suite that make Debian's libarchive take memory
// without end (a gzip that holds itself) or near a gigabyte at once (a RAR decoder's tables).
// Each command of varneth-pack, run through the capped child as the window runs it, ends within
// the caps with a typed error instead of taking the machine's memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "pack/child/pack_process.h"
#include "support/environment.h"

namespace varneth::pack {
namespace {

using pack::PackErrorKind;

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

struct CostlyCase {
    const char* file;
    const char* command;
};

std::string CaseName(const ::testing::TestParamInfo<CostlyCase>& info) {
    std::string name = std::string(info.param.command) + "_" + info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// The pack whose cost is one allocation of near a gigabyte: only a memory cap refuses it.
bool IsUnboundRar(const std::string& file) {
    return file == "test_read_format_rar_unbound_staticdata.rar";
}

// Why a case cannot run on this machine; empty when it can.
std::string WhyNotHere(const CostlyCase& c, const std::filesystem::path& pack) {
    if (!std::filesystem::exists(pack)) {
        return "the libarchive test packs are not beside the clone: " + pack.string();
    }
    if (std::string(c.command) != "sniff" && IsUnboundRar(c.file) && varneth::testing::RunningUnderWine()) {
        return "wine does not enforce a job's memory limit: the RAR decoder gets its tables and "
               "reads the pack to its end";
    }
    return {};
}

class CostlyPack : public ::testing::TestWithParam<CostlyCase> {};

TEST_P(CostlyPack, EndsWithinTheCapsWithATypedError) {
    const std::filesystem::path pack =
        std::filesystem::path(VARNETH_LIBARCHIVE_FIXTURES) / GetParam().file;
    if (const std::string why = WhyNotHere(GetParam(), pack); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::filesystem::path target =
        std::filesystem::temp_directory_path() / ("varneth-costly-" + std::to_string(::getpid()));
    const std::string command = GetParam().command;
    std::vector<std::string> arguments{command, pack.string()};
    PackToolRun run{VARNETH_PACK_TOOL, PackLookCaps()};
    if (command == "extract") {
        arguments.insert(arguments.end(), {"--to", target.string()});
        run.caps = PackExtractCaps();
        std::filesystem::create_directories(target);
    }
    const PackToolResult result = RunPackTool(arguments, run);
    std::filesystem::remove_all(target);

    SCOPED_TRACE(std::string(platform::ChildEndName(result.child.end)) + ", " +
                 result.error.detail);
    ASSERT_NE(result.child.end, platform::ChildEnd::NotStarted) << result.child.startError;
    // Telling the format needs no more than the first bytes: sniffing may succeed. Reading
    // either pack must fail, as too costly, (where the refused memory looks like bad data to
    // the decoder) as damaged, or over the pack's own limits (where the reader's memory holds out
    // until the expansion guard sees a bomb: the gzip under the Windows build of libarchive).
    if (command == "sniff") {
        EXPECT_TRUE(result.error.kind == PackErrorKind::None ||
                    result.error.kind == PackErrorKind::TooCostly);
    } else {
        EXPECT_TRUE(result.error.kind == PackErrorKind::TooCostly ||
                    result.error.kind == PackErrorKind::Damaged ||
                    result.error.kind == PackErrorKind::LimitReached);
    }
    if (!kSanitized) {  // a sanitizer's own allocator holds memory beyond what the child asked
        EXPECT_LE(result.child.peakMemoryBytes, kPackMemoryCap);
    }
    EXPECT_LE(result.child.cpuSeconds, double(run.caps.cpuTime.count()) + 1);
    RecordProperty("wall_seconds", std::to_string(result.child.wallSeconds));
    RecordProperty("peak_mb", std::to_string(result.child.peakMemoryBytes >> 20));
    std::printf("%s: %s, %s, %.1f s wall, %.1f s CPU, %llu MB peak\n",
                CaseName({GetParam(), 0}).c_str(),
                std::string(platform::ChildEndName(result.child.end)).c_str(),
                std::string(pack::UserMessage(result.error.kind)).c_str(), result.child.wallSeconds,
                result.child.cpuSeconds,
                static_cast<unsigned long long>(result.child.peakMemoryBytes >> 20));
}

// The same packs through the tool's own command line, run from a script with no caps around it:
// the tool caps itself as the window caps it and ends with a typed status.
TEST_P(CostlyPack, TheToolAloneEndsWithinItsOwnCaps) {
    const std::filesystem::path pack =
        std::filesystem::path(VARNETH_LIBARCHIVE_FIXTURES) / GetParam().file;
    if (const std::string why = WhyNotHere(GetParam(), pack); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::filesystem::path target = std::filesystem::temp_directory_path() /
                                         ("varneth-self-capped-" + std::to_string(::getpid()));
    const std::string command = GetParam().command;
    platform::ChildOptions options;
    options.program = VARNETH_PACK_TOOL;
    options.arguments = {command, pack.string()};
    platform::ChildCaps caps = PackLookCaps();
    if (command == "extract") {
        options.arguments.insert(options.arguments.end(), {"--to", target.string()});
        caps = PackExtractCaps();
        std::filesystem::create_directories(target);
    }
    const platform::ChildResult result = platform::RunChild(options);
    std::filesystem::remove_all(target);

    SCOPED_TRACE(result.errorTail);
    ASSERT_EQ(result.end, platform::ChildEnd::Exited) << platform::ChildEndName(result.end);
    const PackErrorKind kind = KindOfExitStatus(result.exitStatus);
    if (command == "sniff") {
        EXPECT_TRUE(kind == PackErrorKind::None || kind == PackErrorKind::TooCostly);
    } else {
        EXPECT_TRUE(kind == PackErrorKind::TooCostly || kind == PackErrorKind::Damaged ||
                    kind == PackErrorKind::LimitReached);
    }
    // The status comes with the tool's own message.
    if (kind != PackErrorKind::None) {
        EXPECT_NE(result.errorTail.find("varneth-pack: "), std::string::npos);
    }
    EXPECT_LE(result.wallSeconds, std::chrono::duration<double>(caps.wallTime).count() + 5);
    std::printf("%s alone: status %d, %.1f s wall\n", CaseName({GetParam(), 0}).c_str(),
                result.exitStatus, result.wallSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    LibarchiveTestPacks, CostlyPack,
    ::testing::Values(CostlyCase{"test_read_filter_gzip_recursive.gz", "sniff"},
                      CostlyCase{"test_read_filter_gzip_recursive.gz", "list"},
                      CostlyCase{"test_read_filter_gzip_recursive.gz", "extract"},
                      CostlyCase{"test_read_format_rar_unbound_staticdata.rar", "sniff"},
                      CostlyCase{"test_read_format_rar_unbound_staticdata.rar", "list"},
                      CostlyCase{"test_read_format_rar_unbound_staticdata.rar", "extract"}),
    CaseName);

}  // namespace
}  // namespace varneth::pack
