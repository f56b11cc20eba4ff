#pragma once
// Where a UTF-8 string may be cut to fit a byte limit (a file name of 255 bytes) without leaving
// half a character behind.
#include <cstddef>
#include <string_view>

namespace varneth::text {

// The largest length of at most `limit` bytes that ends on a character boundary of `utf8`.
constexpr std::size_t Utf8CutPoint(std::string_view utf8, std::size_t limit) {
    if (limit >= utf8.size()) {
        return utf8.size();
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

}  // namespace varneth::text
