#pragma once
// The cross-correlation of a subtitle's speech signal with the video's, for every lag within a
// range, by FFT: the video's transform is made once and serves every stretch tried. Signals are
// per 10 ms frame, each a mask (speech or not) and an onset train (where speech begins).
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "pack/sync/real_fft.h"

namespace varneth::pack {

class LagCorrelation {
  public:
    // `range` frames either way; both video signals have the same length.
    LagCorrelation(std::span<const float> videoMask, std::span<const float> videoOnsets,
                   std::int64_t range);

    // The longest subtitle signal taken; later frames cannot meet the video within the range.
    [[nodiscard]] std::size_t subtitleFrames() const { return subtitleFrames_; }

    // maskWeight * Σ mask[t] videoMask[t + lag] + onsetWeight * Σ onsets[t] videoOnsets[t + lag],
    // at index lag + range, for lag from -range to range.
    std::vector<float> Correlate(std::span<const float> mask, std::span<const float> onsets,
                                 float maskWeight, float onsetWeight);

  private:
    std::vector<std::complex<float>> Transform(std::span<const float> signal);

    std::int64_t range_;
    std::size_t subtitleFrames_;
    RealFft fft_;
    std::vector<std::complex<float>> videoMask_, videoOnsets_;
    std::vector<float> scratch_;
};

}  // namespace varneth::pack
