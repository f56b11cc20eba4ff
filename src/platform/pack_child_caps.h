#pragma once
// The caps on one run of varneth-pack in a child process. A crafted pack of a few hundred bytes
// can make the reading library allocate without end (a gzip that holds itself) or take a
// gigabyte at once (a RAR decoder's tables), so every pack operation of the window runs under
// these caps and a pack that reaches one is reported as too costly, never as the program's end.
#include <chrono>

#include "platform/child_process.h"

namespace varneth::platform {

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

inline ChildCaps PackLookCaps() {
    return {kPackMemoryCap, kPackLookCpuCap, kPackLookWallCap, kPackOutputCap};
}

inline ChildCaps PackExtractCaps() {
    return {kPackMemoryCap, kPackExtractCpuCap, kPackExtractWallCap, kPackOutputCap};
}

}  // namespace varneth::platform
