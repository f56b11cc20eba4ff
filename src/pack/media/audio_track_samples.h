#pragma once
// One audio track of a video as 16 kHz mono float samples, what speech detection hears. Only that
// track is read (the container reader drops every other stream), decoded, downmixed with the
// centre channel weighted up (speech_downmix.h) and resampled, and handed to the caller's sink in
// chunks as it goes: memory stays a few frames whatever the film's length. Sample 0 is the video's
// own time zero, as a player counts it: a track that starts late, or has a gap in its timestamps,
// is padded with silence, so that sample n always lies at n / 16000 s of the video.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "pack/base/speech_sample_rate.h"
#include "pack/media/media_error.h"
#include "pack/media/media_limits.h"
#include "pack/media/video_facts.h"

namespace varneth::pack {

struct AudioReadOptions {
    TrackRequest track;
    MediaLimits limits;
    bool operator==(const AudioReadOptions&) const = default;
};

// Receives the samples in order, a chunk at a time (a few hundred to a few thousand samples).
using SampleSink = std::function<void(std::span<const float> samples)>;
// How far reading has come: milliseconds of audio read, of the video's length (0 when unknown).
using ReadProgress = std::function<void(std::int64_t positionMs, std::int64_t durationMs)>;

struct AudioTrackRead {
    MediaError error;
    VideoFacts facts;              // what the video holds, when it could be opened
    int trackIndex = -1;           // the track read
    std::int64_t sampleCount = 0;  // samples handed to the sink, also when reading failed
};

// Reads the chosen audio track of `video` into `sink`. On an error the sink has had what was read
// before it; a truncated file gives its samples up to the damage and the error Truncated. `cancel`
// (may be null) is checked between packets and inside FFmpeg's reading.
AudioTrackRead ReadAudioTrack(const std::filesystem::path& video, const AudioReadOptions& options,
                              const SampleSink& sink, const std::atomic<bool>* cancel = nullptr,
                              const ReadProgress& progress = {});

}  // namespace varneth::pack
