#pragma once
// kissfft's real transform, owned: one plan per size, freed with the owner. The speech detector
// runs one per 10 ms frame and the alignment a few over whole episodes, so the plan is made once.
#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace varneth::pack {

class RealFft {
  public:
    // `size` must be even; kissfft handles any even size, fastest for products of 2, 3 and 5.
    explicit RealFft(std::size_t size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    [[nodiscard]] std::size_t size() const { return size_; }
    // `in` holds size() samples; `out` gets size() / 2 + 1 bins.
    void Forward(const float* in, std::complex<float>* out);
    // The inverse of Forward, unscaled: Inverse(Forward(x)) is size() * x.
    void Inverse(const std::complex<float>* in, float* out);

  private:
    struct Plans;
    std::size_t size_;
    std::unique_ptr<Plans> plans_;
};

}  // namespace varneth::pack
