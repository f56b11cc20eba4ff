#pragma once
// How much a video may cost us before we stop reading it. A video is hostile input: its header
// can claim a thousand streams, a packet of a gigabyte or a length of a week, and a decoder fed a
// crafted stream can spin. Every reading counts against these, and stops with TooCostly.
#include <cstdint>

namespace varneth::pack {

struct MediaLimits {
    // What the container reader may look at to find the tracks.
    std::int64_t probeBytes = 8 << 20;
    std::int64_t analyzeMicroseconds = 8'000'000;
    int maxStreams = 64;
    // A packet of audio or text is at most a few hundred kilobytes (TrueHD's largest are ~60 KB).
    int maxPacketBytes = 4 << 20;
    // Six hours: longer than any film, shorter than what a lying header makes us decode.
    std::int64_t maxDurationMs = 6LL * 3600 * 1000;
    // Time: opening the file, then reading it. A decode slower than `minSpeed` times real time
    // is a decoder in trouble, not a long film.
    int openSeconds = 30;
    int readBaseSeconds = 30;
    int minSpeed = 8;
    // A text track: a film has a few thousand cues; more than this is an attack.
    int maxCues = 50'000;
    int maxCueBytes = 2048;
    bool operator==(const MediaLimits&) const = default;
};

}  // namespace varneth::pack
