#pragma once
// What a video holds, read from its header only: its length and its audio and subtitle tracks.
// Cheap (the probing limits bound it) and safe to show: nothing of the file is decoded.
#include <atomic>
#include <filesystem>

#include "pack/media/media_error.h"
#include "pack/media/media_limits.h"
#include "pack/media/video_facts.h"

namespace varneth::pack {

struct VideoProbe {
    MediaError error;
    VideoFacts facts;
};

VideoProbe ProbeVideo(const std::filesystem::path& video, const MediaLimits& limits = {},
                      const std::atomic<bool>* cancel = nullptr);

}  // namespace varneth::pack
