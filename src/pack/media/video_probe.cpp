/*
 * Opens the video only to copy its facts. The opened video is released on return, and a failed
 * open comes back with empty facts.
 */
#include "pack/media/video_probe.h"

#include <memory>

#include "pack/media/opened_video.h"

namespace varneth::pack {

VideoProbe ProbeVideo(const std::filesystem::path& video, const MediaLimits& limits,
                      const std::atomic<bool>* cancel) {
    std::unique_ptr<media::OpenedVideo> opened;
    if (MediaError error = media::OpenedVideo::Open(video, limits, cancel, opened); !error.ok()) {
        return {std::move(error), {}};
    }
    return {{}, opened->facts()};
}

}  // namespace varneth::pack
