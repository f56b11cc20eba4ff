#pragma once
// The cross-correlation of a subtitle's signals with the video's, for every lag within a range,
// by FFT: the video's transforms are made once and serve every stretch tried. Signals are per
// 10 ms frame and come in pairs (speech and cue time, phrase onsets and cue starts, ...), summed
// with a weight each.
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "pack/sync/real_fft.h"

namespace varneth::pack {

class LagCorrelation {
  public:
    // `range` frames either way; the video's signals have the same length.
    LagCorrelation(const std::vector<std::span<const float>>& video, std::int64_t range);

    // The longest subtitle signal taken; later frames cannot meet the video within the range.
    [[nodiscard]] std::size_t subtitleFrames() const { return subtitleFrames_; }

    // Σ_k weights[k] Σ_t subtitle[k][t] video[k][t + lag], at index lag + range, for lag from
    // -range to range.
    std::vector<float> Correlate(const std::vector<std::span<const float>>& subtitle,
                                 std::span<const float> weights);

  private:
    std::vector<std::complex<float>> Transform(std::span<const float> signal);

    std::int64_t range_;
    std::size_t subtitleFrames_;
    RealFft fft_;
    std::vector<std::vector<std::complex<float>>> video_;
    std::vector<float> scratch_;
};

}  // namespace varneth::pack
