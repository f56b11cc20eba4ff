#pragma once
// The UTF-8 decoding and encoding steps that the conversions share: the code-page-936 converter of
// each platform skips ill-formed input by the same rule as the UTF-16 conversion.
#include <cstddef>
#include <string>

namespace varneth {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when it is ill-formed. Follows the
// Unicode table of well-formed byte sequences: no overlong forms, no surrogates, nothing above
// U+10FFFF. On failure `*consumed` is the maximal ill-formed subpart, which becomes one U+FFFD.
std::size_t Utf8SequenceAt(const unsigned char* s, std::size_t size, std::size_t i,
                           char32_t* codePoint, std::size_t* consumed);

void AppendUtf8(std::string& out, char32_t c);

}  // namespace varneth
