#include "pack/sync/lag_correlation.h"

#include <algorithm>

namespace varneth::pack {
namespace {

// The smallest even size of the form 2^a 3^b 5^c from `n` on: kissfft is fast on those alone.
std::size_t FastSize(std::size_t n) {
    for (std::size_t size = std::max<std::size_t>(n + (n & 1), 2);; size += 2) {
        std::size_t rest = size;
        for (std::size_t factor : {2, 3, 5})
            while (rest % factor == 0)
                rest /= factor;
        if (rest == 1)
            return size;
    }
}

}  // namespace

// A circular correlation of size N equals the linear one for |lag| <= range when N is at least
// the longer signal plus the range: the subtitle's signal is cut at the video's length plus the
// range, so N covers the video's length plus twice the range.
LagCorrelation::LagCorrelation(const std::vector<std::span<const float>>& video, std::int64_t range)
    : range_(range),
      subtitleFrames_(video.front().size() + static_cast<std::size_t>(range)),
      fft_(FastSize(video.front().size() + 2 * static_cast<std::size_t>(range) + 1)),
      scratch_(fft_.size()) {
    for (std::span<const float> signal : video)
        video_.push_back(Transform(signal));
}

std::vector<std::complex<float>> LagCorrelation::Transform(std::span<const float> signal) {
    const std::size_t n = std::min(signal.size(), fft_.size());
    std::copy_n(signal.begin(), n, scratch_.begin());
    std::fill(scratch_.begin() + static_cast<std::ptrdiff_t>(n), scratch_.end(), 0.0f);
    std::vector<std::complex<float>> spectrum(fft_.size() / 2 + 1);
    fft_.Forward(scratch_.data(), spectrum.data());
    return spectrum;
}

std::vector<float> LagCorrelation::Correlate(const std::vector<std::span<const float>>& subtitle,
                                             std::span<const float> weights) {
    const float scale = 1.0f / static_cast<float>(fft_.size());
    std::vector<std::complex<float>> product(fft_.size() / 2 + 1);
    for (std::size_t s = 0; s < subtitle.size() && s < video_.size(); ++s) {
        const std::span<const float> signal =
            subtitle[s].first(std::min(subtitle[s].size(), subtitleFrames_));
        const std::vector<std::complex<float>> spectrum = Transform(signal);
        const float weight = weights[s] * scale;
        for (std::size_t k = 0; k < product.size(); ++k)
            product[k] += weight * std::conj(spectrum[k]) * video_[s][k];
    }
    fft_.Inverse(product.data(), scratch_.data());
    const auto n = static_cast<std::int64_t>(fft_.size());
    std::vector<float> byLag(static_cast<std::size_t>(2 * range_ + 1));
    for (std::int64_t lag = -range_; lag <= range_; ++lag)
        byLag[static_cast<std::size_t>(lag + range_)] =
            scratch_[static_cast<std::size_t>((lag + n) % n)];
    return byLag;
}

}  // namespace varneth::pack
