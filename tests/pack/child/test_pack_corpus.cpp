// Every archive of libarchive's own test suite, listed and then extracted by varneth-pack in the
// capped child as the window runs it. No listing is expected of any of them: each must end within
// the caps without a crash, write nothing outside its folder and leave no part file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/child/pack_process.h"
#include "support/environment.h"

namespace varneth::pack {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> out;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(VARNETH_LIBARCHIVE_FIXTURES, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "README.md") {
            out.push_back(name);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// What a sanitizer build says of a fault in the code. Its words on memory refused (the soft RSS
// limit that stands for the memory cap, an allocation too large to make) are the cap at work.
bool SanitizerFoundAFault(const std::string& errorTail) {
    if (errorTail.find("runtime error:") != std::string::npos ||
        errorTail.find("ERROR: LeakSanitizer") != std::string::npos) {
        return true;
    }
    for (std::size_t at = errorTail.find("ERROR: AddressSanitizer"); at != std::string::npos;
         at = errorTail.find("ERROR: AddressSanitizer", at + 1)) {
        const std::string line = errorTail.substr(at, errorTail.find('\n', at) - at);
        const bool memoryRefused = line.find("allocation-size-too-big") != std::string::npos ||
                                   line.find("out of memory") != std::string::npos ||
                                   line.find("rss limit") != std::string::npos ||
                                   line.find("requested allocation size") != std::string::npos;
        if (!memoryRefused) {
            return true;
        }
    }
    return false;
}

#ifdef SIGBUS
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
#else
constexpr int kCrashSignals[] = {SIGSEGV, SIGILL, SIGFPE};  // Windows has no bus error
#endif

// A crash is the tool's fault, never the pack's; a cap reached (a kill, or an abort where an
// allocation was refused) is the pack's.
void ExpectNoCrash(const PackToolResult& result) {
    SCOPED_TRACE(std::string(platform::ChildEndName(result.child.end)) + ": " +
                 result.error.detail);
    ASSERT_NE(result.child.end, platform::ChildEnd::NotStarted) << result.child.startError;
    if (result.child.end == platform::ChildEnd::Signalled) {
        for (int crash : kCrashSignals) {
            EXPECT_NE(result.child.signal, crash);
        }
    }
    EXPECT_FALSE(SanitizerFoundAFault(result.child.errorTail)) << result.child.errorTail;
    EXPECT_NE(result.error.kind, pack::PackErrorKind::Cancelled);
}

class CorpusArchive : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusArchive, ListsAndExtractsWithinTheCapsAndTheFolder) {
    if (varneth::testing::RunningUnderWine()) {
        // Two programs started for each of 522 archives take most of the Windows stage under
        // wine, and wine enforces no job memory limit; the costly packs' tests run there.
        GTEST_SKIP() << "the whole corpus runs on Linux only";
    }
    const fs::path pack = fs::path(VARNETH_LIBARCHIVE_FIXTURES) / GetParam();
    const fs::path scratch =
        fs::temp_directory_path() /
        ("varneth-corpus-" + std::to_string(::getpid()) + "-" + CaseName({GetParam(), 0}));
    const fs::path target = scratch / "out";
    fs::create_directories(target);

    ExpectNoCrash(
        RunPackTool({"list", "--json", pack.string()}, {VARNETH_PACK_TOOL, PackLookCaps()}));
    ExpectNoCrash(RunPackTool({"extract", pack.string(), "--to", target.string()},
                              {VARNETH_PACK_TOOL, PackExtractCaps()}));

    std::vector<std::string> outside;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
        if (entry.path() != target) {
            outside.push_back(entry.path().string());
        }
    }
    EXPECT_TRUE(outside.empty()) << outside.front();
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(target, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        EXPECT_FALSE(it->path().filename().string().ends_with(".part")) << it->path();
    }
    fs::remove_all(scratch, error);
}

INSTANTIATE_TEST_SUITE_P(LibarchiveTestSuite, CorpusArchive, ::testing::ValuesIn(CorpusFiles()),
                         CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusArchive);

}  // namespace
}  // namespace varneth::pack
