#include "capped_self.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "pack/child/child_extraction_record.h"
#include "pack/child/pack_process.h"
#include "pack/episodes/folder_videos.h"
#include "pack/naming/part_name.h"
#include "pack/system/files_by_name.h"
#include "pack/system/utf8_path.h"
#include "sync_command.h"

namespace varneth::pack::tool {
namespace {

constexpr std::string_view kClearLine = "\r\033[K";

platform::ChildCancel* runningCancel = nullptr;

// The videos' lengths as their headers state them, read in one look-capped child; 0 for a video
// whose header says nothing or cannot be read (its sync then fails on its own).
std::vector<std::int64_t> VideoLengths(const std::vector<std::string>& videos) {
    std::vector<std::int64_t> lengths(videos.size(), 0);
    if (videos.empty())
        return lengths;
    std::vector<std::string> arguments{"video-length"};
    arguments.insert(arguments.end(), videos.begin(), videos.end());
    const pack::PackToolRun run{{}, pack::PackLookCaps()};
    const pack::PackToolResult result = pack::RunPackTool(arguments, run, runningCancel);
    if (!result.error.ok())
        return lengths;
    const char* at = result.child.output.c_str();
    for (std::int64_t& length : lengths) {
        char* end = nullptr;
        length = std::strtoll(at, &end, 10);
        if (end == at)
            break;
        at = end;
    }
    return lengths;
}

// The videos an extraction names its subtitles for, when it syncs them too.
std::vector<std::string> VideosToSync(const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--sync") == args.end())
        return {};
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--for-video")
            return {args[i + 1]};
        if (args[i] == "--episodes") {
            std::vector<std::string> videos;
            for (const FolderVideo& video : ListFolderVideos(PathFromUtf8(args[i + 1])).videos)
                videos.push_back(Utf8FromPath(video.path));
            return videos;
        }
    }
    return {};
}

// An extraction writes a whole pack and converts its subtitles: the window's extraction caps,
// with a sync's for each video it syncs to. A sync: caps by its video's length. The rest looks
// into a pack: the window's look caps.
platform::ChildCaps CapsOf(const std::string& command, const std::vector<std::string>& args) {
    if (command == "sync") {
        const SyncCommand sync = ReadSyncCommand(args);
        return pack::SyncCaps(
            sync.error.empty() ? VideoLengths({Utf8FromPath(sync.request.video)}).front() : 0);
    }
    if (command == "extract" || command == "run-plan") {
        platform::ChildCaps caps = pack::PackExtractCaps();
        for (const std::int64_t length : VideoLengths(VideosToSync(args)))
            caps = pack::CapsOfBoth(caps, pack::SyncCaps(length));
        return caps;
    }
    return pack::PackLookCaps();
}

// An interrupt ends the child from here: the child is in a group of its own, which the
// terminal's interrupt does not reach.
void OnInterrupt(int) {
    if (runningCancel != nullptr) {
        runningCancel->Cancel();
    }
}

// The folder an extraction or a sync writes into, from its arguments; empty for other commands.
std::filesystem::path TargetFolder(const std::string& command,
                                   const std::vector<std::string>& args) {
    if (command == "sync") {
        const SyncCommand sync = ReadSyncCommand(args);
        if (!sync.error.empty() || sync.request.out.empty())
            return {};
        return sync.request.out.has_parent_path() ? sync.request.out.parent_path() : ".";
    }
    if (command != "extract") {
        return {};
    }
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--to" || args[i] == "--episodes") {
            return PathFromUtf8(args[i + 1]);
        }
    }
    return {};
}

// A child ended from outside (a cap, an interrupt) could not remove the file it was writing: the
// target folder loses its temporary files, and nothing else. Folders are entered, links never.
// (A sync writes in its one folder: pack::RemoveLeftPartsIn.)
void RemoveLeftParts(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (pack::IsPartName(Utf8FromPath(it->path().filename())) && it->is_regular_file(error) &&
            !it->is_symlink(error)) {
            native::RemoveFile(it->path());
        }
    }
}

}  // namespace

bool ReadsAPack(const std::string& command) {
    for (std::string_view known : {"sniff", "list", "match", "extract", "read", "languages",
                                   "run-plan", "sync", "video-length"}) {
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
    platform::ChildCancel cancel;
    runningCancel = &cancel;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    // The tool beside this one: itself.
    const pack::PackToolRun run{{}, CapsOf(command, args)};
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
    const pack::PackToolResult result = pack::RunPackTool(arguments, run, &cancel, onLine);
    if (const std::filesystem::path folder = TargetFolder(command, args);
        !folder.empty() && result.child.end != platform::ChildEnd::Exited) {
        if (command == "sync")
            pack::RemoveLeftPartsIn(folder);
        else
            RemoveLeftParts(folder);
    }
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
