/*
 * Lists the stretches to try: no change first, then each ordered pair of the five rates whose
 * scaling of a fixed probe time gives a value not yet seen, so pairs with equal ratios yield one
 * entry.
 */
#include "pack/sync/frame_rate_stretches.h"

#include <algorithm>
#include <cstdint>

namespace varneth::pack {

std::vector<std::optional<FrameRateChange>> FrameRateStretches() {
    constexpr FrameRate kRates[] = {FrameRate::Film23976, FrameRate::Film24, FrameRate::Pal25,
                                    FrameRate::Ntsc2997, FrameRate::Ntsc30};
    constexpr std::int64_t kProbe = 1'000'000'000;
    std::vector<std::optional<FrameRateChange>> stretches{std::nullopt};
    // Seeded with the probe itself, so any change that leaves the probe unscaled is skipped like
    // the empty one.
    std::vector<std::int64_t> seen{kProbe};
    for (FrameRate from : kRates)
        for (FrameRate to : kRates) {
            const FrameRateChange change{from, to};
            const std::int64_t probe = ScaleTime(kProbe, change);
            if (std::find(seen.begin(), seen.end(), probe) != seen.end())
                continue;
            seen.push_back(probe);
            stretches.push_back(change);
        }
    return stretches;
}

}  // namespace varneth::pack
