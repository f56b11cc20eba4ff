#pragma once
// The stretches a fit tries: none first, then one change of frame rate for each distinct ratio
// among 23.976, 24, 25, 29.97 and 30 (29.97 -> 30 is 23.976 -> 24 again, so it is tried once).
#include <optional>
#include <vector>

#include "pack/subtitle/subtitle_timing.h"

namespace varneth::pack {

std::vector<std::optional<FrameRateChange>> FrameRateStretches();

}  // namespace varneth::pack
