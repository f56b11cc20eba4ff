#pragma once
// UTF-8 by the Unicode table of well-formed sequences: no overlong forms, no surrogates, nothing
// above U+10FFFF. Written here, not left to iconv, because glibc's UTF-8 decoder lets surrogates
// and sequences above U+10FFFF through, and because the check runs over every byte of a subtitle.
#include <cstddef>
#include <string>
#include <string_view>

namespace varneth::pack {

bool IsValidUtf8(std::string_view bytes);

// Each maximal ill-formed part becomes one U+FFFD, and `exact` is set to false.
std::string RepairUtf8(std::string_view bytes, bool& exact);

struct Utf8Fit {
    std::size_t sequences = 0;  // well-formed multi-byte sequences
    std::size_t illFormed = 0;  // maximal ill-formed parts
};
Utf8Fit MeasureUtf8(std::string_view bytes);

}  // namespace varneth::pack
