#include "pack/sync/real_fft.h"

#include <kiss_fftr.h>

#include <new>

namespace varneth::pack {

struct RealFft::Plans {
    kiss_fftr_cfg forward = nullptr;
    kiss_fftr_cfg inverse = nullptr;
    ~Plans() {
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
    }
};

RealFft::RealFft(std::size_t size) : size_(size), plans_(std::make_unique<Plans>()) {
    plans_->forward = kiss_fftr_alloc(static_cast<int>(size), 0, nullptr, nullptr);
    plans_->inverse = kiss_fftr_alloc(static_cast<int>(size), 1, nullptr, nullptr);
    // Only running out of memory fails here: the same failure as a std::vector's.
    if (!plans_->forward || !plans_->inverse)
        throw std::bad_alloc();
}

RealFft::~RealFft() = default;

// std::complex<float> is laid out as kiss_fft_cpx is: two floats, real first.
void RealFft::Forward(const float* in, std::complex<float>* out) {
    kiss_fftr(plans_->forward, in, reinterpret_cast<kiss_fft_cpx*>(out));
}

void RealFft::Inverse(const std::complex<float>* in, float* out) {
    kiss_fftri(plans_->inverse, reinterpret_cast<const kiss_fft_cpx*>(in), out);
}

}  // namespace varneth::pack
