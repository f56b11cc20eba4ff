// Arbitrary bytes as a video: probed, its audio read to samples and its text track to cues, with
// small limits so that each run stays short. Whatever the bytes, every reading ends in a value.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "pack/media/audio_track_samples.h"
#include "pack/media/text_track_cues.h"
#include "pack/media/video_probe.h"

namespace {

std::filesystem::path Scratch() {
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "fuzz-media-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(name.data()));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varneth::pack;
    const std::filesystem::path video = Scratch() / "input.mkv";
    {
        std::ofstream file(video, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    MediaLimits limits;
    limits.maxDurationMs = 10 * 60 * 1000;
    limits.openSeconds = 5;
    limits.readBaseSeconds = 5;
    limits.maxCues = 1000;
    (void)ProbeVideo(video, limits);
    std::size_t heard = 0;
    (void)ReadAudioTrack(video, {{}, limits},
                         [&](std::span<const float> samples) { heard += samples.size(); });
    TextTrackRequest text;
    text.limits = limits;
    (void)ReadTextTrack(video, text);
    return 0;
}
