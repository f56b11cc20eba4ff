#pragma once
// A subtitle synchronised to the user's video, from the video itself. The reference is the
// video's own English text track when it has one and enough of our lines are found in it word
// for word (exact anchors are the surest reference there is); otherwise the speech of one audio
// track, decoded, heard by the speech detector and fitted. The video is read here, so this runs
// where a video may be read: in the capped child.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "pack/media/media_error.h"
#include "pack/media/media_limits.h"
#include "pack/media/video_facts.h"
#include "pack/subtitle/subtitle_document.h"
#include "pack/sync/sync_result.h"

namespace varneth::pack {

struct VideoSyncOptions {
    TrackRequest audio;  // the audio track, when the user picked one
    bool useTextTrack = true;
    MediaLimits limits;
};

enum class SyncReference { None, TextTrack, Speech };

struct VideoSync {
    MediaError error;  // the video could not be read: the result holds no map
    SyncResult result;
    SyncReference reference = SyncReference::None;
    int track = -1;  // the stream the reference came from
    VideoFacts facts;
};

// "text track", "speech", as the tool prints them.
std::string_view SyncReferenceName(SyncReference reference);

// Milliseconds of the video heard so far, of its length (0 when unknown).
using SyncProgress = std::function<void(std::int64_t positionMs, std::int64_t durationMs)>;

VideoSync SyncToVideo(const SubtitleDocument& document, const std::filesystem::path& video,
                      const VideoSyncOptions& options, const std::atomic<bool>* cancel = nullptr,
                      const SyncProgress& progress = {});

}  // namespace varneth::pack
