#pragma once
// A subtitle file moved onto a video: read (bounded), synchronised to the video (video_sync.h),
// and, when the fit is accepted or the user insists, written retimed through a part file renamed
// into place, in the encoding and format it had. A refused or failed sync writes nothing, so the
// subtitle keeps its timing; an output that is the subtitle itself is replaced whole or not at
// all. Reading the video happens here: this runs in the capped child.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/base/pack_error.h"
#include "pack/plan/extract_result.h"
#include "pack/plan/sync_report.h"
#include "pack/sync/video_sync.h"

namespace varneth::pack {

struct SyncFileRequest {
    std::filesystem::path subtitle;
    std::filesystem::path video;
    std::filesystem::path out;   // empty: nothing is written, the map is only reported
    bool overwrite = false;      // otherwise an existing `out` gives "name (2).ext"
    bool evenIfRefused = false;  // the user insists: a refused map is written too
    VideoSyncOptions sync;
};

// One of the first spoken cues, before and after: what the preview shows.
struct MovedCue {
    std::int64_t beforeMs = 0;
    std::int64_t afterMs = 0;
    std::string text;  // its first line, plain
};

struct SyncedFile {
    PackError error;  // the subtitle could not be read or the result not written
    VideoSync video;  // the sync: its media error, its map and scores
    std::vector<MovedCue> firstCues;
    std::filesystem::path written;  // empty when nothing was written
    std::vector<FileNote> notes;

    // The sync was accepted and its file, when one was asked for, written.
    [[nodiscard]] bool done() const {
        return error.ok() && video.error.ok() && video.result.accepted();
    }
};

inline constexpr std::size_t kMovedCuesShown = 3;

// The same as the window and the tool's JSON carry it, with the user's words.
SyncReport ReportOf(const SyncedFile& synced);

SyncedFile SyncSubtitleFile(const SyncFileRequest& request,
                            const std::atomic<bool>* cancel = nullptr,
                            const SyncProgress& progress = {});

}  // namespace varneth::pack
