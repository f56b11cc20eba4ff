#pragma once
// The limits every walk over a pack holds to, counted on what the pack really expands to: listing,
// reading an entry and extraction share them.
#include <cstdint>

namespace varneth::pack {

struct ExtractLimits {
    std::uint64_t maxEntries = 10'000;
    std::uint64_t maxEntryBytes = 128ull << 20;
    std::uint64_t maxTotalBytes = 512ull << 20;
    int maxDepth = 3;                      // nested packs opened, the outer one is depth 0
    std::uint64_t bombRatio = 1000;        // output bytes per input byte ...
    std::uint64_t bombFloor = 1ull << 20;  // ... once more than this was produced

    bool operator==(const ExtractLimits&) const = default;
};

}  // namespace varneth::pack
