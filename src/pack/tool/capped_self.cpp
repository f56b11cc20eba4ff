#include "capped_self.h"

#include <cstdio>
#include <string_view>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "platform/pack_process.h"

namespace varneth::pack::tool {
namespace {

constexpr std::string_view kClearLine = "\r\033[K";

// An extraction writes a whole pack and converts its subtitles: the window's extraction caps. The
// rest looks into a pack: the window's look caps.
platform::ChildCaps CapsOf(const std::string& command) {
    return command == "extract" || command == "run-plan" ? platform::PackExtractCaps()
                                                         : platform::PackLookCaps();
}

}  // namespace

bool ReadsAPack(const std::string& command) {
    for (std::string_view known :
         {"sniff", "list", "match", "extract", "read", "languages", "run-plan"}) {
        if (command == known) {
            return true;
        }
    }
    return false;
}

// Why a child and not limits on this process: a cap met inside a process ends it where the
// library happens to be (an allocation refused deep in a decoder, an abort, a CPU signal), while
// the capped child is ended from outside and its end is told apart by the parent, the same way on
// both systems and by the code the window already runs. The cost is one more process start.
int RunCapped(const std::string& command, const std::vector<std::string>& args) {
    std::vector<std::string> arguments{kNoLimitsFlag};
    const bool terminal = ErrorsGoToATerminal();
    if (terminal) {
        arguments.push_back(kProgressToParentFlag);
    }
    arguments.push_back(command);
    arguments.insert(arguments.end(), args.begin(), args.end());
    const platform::PackToolRun run{{}, CapsOf(command)};  // the tool beside this one: itself
    bool lineOpen = false;  // a progress line is drawn and not yet cleared
    const auto onLine = [&](platform::ChildStream stream, std::string_view line) {
        if (stream != platform::ChildStream::Error) {
            return;  // standard output is passed on whole at the end: it may be an entry's bytes
        }
        if (line.starts_with(kClearLine)) {
            lineOpen = line.size() > kClearLine.size();
            std::fwrite(line.data(), 1, line.size(), stderr);
        } else {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        }
        std::fflush(stderr);
    };
    const platform::PackToolResult result = platform::RunPackTool(arguments, run, nullptr, onLine);
    if (lineOpen) {
        std::fwrite(kClearLine.data(), 1, kClearLine.size(), stderr);
    }
    std::fwrite(result.child.output.data(), 1, result.child.output.size(), stdout);
    std::fflush(stdout);
    if (result.child.end == platform::ChildEnd::Exited &&
        result.error.detail.starts_with("varneth-pack: ")) {
        return result.child.exitStatus;  // the child said why, on its last line
    }
    return result.error.ok() ? 0 : Fail(result.error);  // a cap met, a crash, a silent end
}

}  // namespace varneth::pack::tool
