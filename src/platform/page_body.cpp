#include "platform/page_body.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace varneth::platform {

namespace {

// Below this a body grows by doubling; the copies are too small to matter.
constexpr std::size_t kSmallBodyBytes = 1u << 20;

}  // namespace

bool PageBody::Announce(std::size_t length) {
    if (length > cap_)
        return false;
    try {
        Reserve(length);
    } catch (...) {
        return false;  // out of memory
    }
    return true;
}

bool PageBody::Append(const char* data, std::size_t length) {
    if (length > cap_ - std::min(cap_, bytes_.size()))
        return false;
    const std::size_t needed = bytes_.size() + length;
    try {
        if (needed > bytes_.capacity()) {
            // Room for the largest body allowed costs address space only, not memory: pages of
            // it become memory as the bytes arrive, and no later growth copies the body again.
            Reserve(needed <= kSmallBodyBytes
                        ? std::min(cap_, std::max(needed, 2 * bytes_.capacity()))
                        : cap_);
        }
        bytes_.append(data, length);
    } catch (...) {
        return false;  // out of memory
    }
    return true;
}

// Makes room for at least `capacity` bytes. On Linux a large buffer asks for huge pages: the
// first touch of a fresh page costs far more than copying into it (ten times the whole
// transfer on a virtual machine), and one 2 MB page takes the place of 512 of those touches.
// The hint must come before the bytes are copied in, so the new buffer is made empty first.
void PageBody::Reserve(std::size_t capacity) {
    if (capacity <= bytes_.capacity())
        return;
    std::string grown;
    grown.reserve(capacity);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(grown.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + grown.capacity()) & ~(kHugePage - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only a hint
    }
#endif
    grown.append(bytes_);
    bytes_.swap(grown);
}

}  // namespace varneth::platform
