#pragma once
// `varneth-pack sync SUBTITLE VIDEO`: the subtitle moved onto the video's own speech or text
// track. It prints the map and the fit, and writes the retimed subtitle (--to OUT, else beside
// the video, named for it); a refused fit writes nothing unless --force. With --json the report
// goes to standard output as one JSON object, and --progress-json puts the reading's progress on
// standard error as JSON lines: what the window reads.
// `varneth-pack video-length VIDEO...` prints each video's length in ms (0 when unknown), one a
// line, read from its header: what a capped parent sizes a sync's caps by.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/extract/synced_file.h"

namespace varneth::pack::tool {

// The command line read: the request, or the usage error.
struct SyncCommand {
    SyncFileRequest request;
    bool json = false;
    bool progressJson = false;
    std::string error;
};
SyncCommand ReadSyncCommand(const std::vector<std::string>& args);

int Sync(const std::vector<std::string>& args);

// extract --sync: each written subtitle (first) moved onto its video (second) in place, a
// refused one left as written. A line each on standard error; kSyncRefusedStatus when any was
// refused or failed, else 0.
struct SubtitleForVideo {
    std::filesystem::path subtitle;
    std::filesystem::path video;
};
int SyncWritten(const std::vector<SubtitleForVideo>& written, const std::atomic<bool>* cancel);
int VideoLength(const std::vector<std::string>& args);

}  // namespace varneth::pack::tool
