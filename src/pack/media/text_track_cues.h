#pragma once
// A video's own text subtitle track (SubRip, ASS, mov_text, WebVTT) as cues: when the video has
// one, it is the reference a subtitle is timed against. Times are on the video's clock, as a
// player shows them; the text is what a viewer reads (dialogue_text.h), made printable UTF-8.
// Only the chosen track is read; the cues are bounded in number and size (MediaLimits).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/media/media_error.h"
#include "pack/media/media_limits.h"
#include "pack/media/video_facts.h"

namespace varneth::pack {

struct TrackCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string text;   // lines joined by '\n'
    std::string style;  // an ASS track's style name ("Default", "OP"), empty for the others
    bool operator==(const TrackCue&) const = default;
};

struct TextTrackRequest {
    int index = -1;        // a stream index, or -1
    std::string language;  // the first text track in this language ("eng"), when no index
    MediaLimits limits;
    bool operator==(const TextTrackRequest&) const = default;
};

struct TextTrackRead {
    MediaError error;
    VideoFacts facts;
    int trackIndex = -1;
    std::vector<TrackCue> cues;  // by start time; what was read before an error, too
};

TextTrackRead ReadTextTrack(const std::filesystem::path& video, const TextTrackRequest& request,
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace varneth::pack
