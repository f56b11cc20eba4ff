#pragma once
// The caps on one run of varneth-pack in a child process. A crafted pack of a few hundred bytes
// can make the reading library allocate without end (a gzip that holds itself) or take a
// gigabyte at once (a RAR decoder's tables), so every pack operation of the window runs under
// these caps and a pack that reaches one is reported as too costly, never as the program's end.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/child_process.h"

namespace varneth::pack {

// 512 MB of address space: an honest pack needs its dictionary (7-Zip's strongest preset uses
// 64 MB, WinRAR's largest common one 256 MB) plus the tool's own few tens of MB.
inline constexpr std::uint64_t kPackMemoryCap = 512ull << 20;

// 20 s of CPU and of wall time for a look into a pack (sniff, list, one entry's first bytes):
// a subtitle pack lists in well under a second, a large solid RAR in a few.
inline constexpr std::chrono::seconds kPackLookCpuCap{20};
inline constexpr std::chrono::milliseconds kPackLookWallCap{20'000};

// An extraction writes every file of a pack of up to a gigabyte (the download cap) and may
// convert each subtitle's text: two minutes of wall time, one of CPU.
inline constexpr std::chrono::seconds kPackExtractCpuCap{60};
inline constexpr std::chrono::milliseconds kPackExtractWallCap{120'000};

// What a listing's JSON may take; the entry limit keeps an honest listing far below it.
inline constexpr std::size_t kPackOutputCap = 64u << 20;

inline platform::ChildCaps PackLookCaps() {
    return {kPackMemoryCap, kPackLookCpuCap, kPackLookWallCap, kPackOutputCap};
}

inline platform::ChildCaps PackExtractCaps() {
    return {kPackMemoryCap, kPackExtractCpuCap, kPackExtractWallCap, kPackOutputCap};
}

// A synchronisation reads one whole audio track of a video: its caps grow with the video's
// length, as its header states it (a header that says nothing counts as a three-hour film; the
// media layer's own limits stop a longer read). Decoding and hearing an hour of sound take a few
// seconds of CPU on one core: a minute of CPU an hour leaves a slow machine ten times that, and
// wall time ten times more for a video on a slow disk. Memory holds the decoder's frames, the
// detector's window and its answer (about 360 KB an hour) and the subtitle: 384 MB with 64 MB an
// hour on top, for decoders whose buffers grow with the stream.
inline platform::ChildCaps SyncCaps(std::int64_t videoLengthMs) {
    constexpr std::int64_t kHourMs = 3600 * 1000;
    const std::int64_t length = videoLengthMs > 0 ? videoLengthMs : 3 * kHourMs;
    const auto memory = (384ull << 20) + (64ull << 20) * static_cast<std::uint64_t>(
                                                             (length + kHourMs - 1) / kHourMs);
    return {memory, std::chrono::seconds(30 + length / 60'000),
            std::chrono::milliseconds(60'000 + length / 6), kPackOutputCap};
}

// Two pieces of work run one after the other in one child: their times add up, their memory
// does not.
inline platform::ChildCaps CapsOfBoth(const platform::ChildCaps& a, const platform::ChildCaps& b) {
    return {std::max(a.memoryBytes, b.memoryBytes), a.cpuTime + b.cpuTime, a.wallTime + b.wallTime,
            std::max(a.maxOutputBytes, b.maxOutputBytes)};
}

}  // namespace varneth::pack
