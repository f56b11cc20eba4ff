// The shared UTF-8 steps: the well-formedness table and the encoder.
#include "text/utf8_sequence.h"

namespace varneth {

std::size_t Utf8SequenceAt(const unsigned char* s, std::size_t size, std::size_t i,
                           char32_t* codePoint, std::size_t* consumed) {
    const unsigned char lead = s[i];
    std::size_t length;
    // low and high bound only the first continuation byte: E0 needs at least A0 (no overlong
    // forms), ED at most 9F (no surrogates), F0 at least 90 (no overlong forms) and F4 at most 8F
    // (nothing above U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;
    char32_t value;
    if (lead < 0x80) {
        *codePoint = lead;
        // On success *consumed is left untouched; the return value is the length.
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        *consumed = 1;
        // C0, C1, F5 to FF and stray continuation bytes can never start a sequence.
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // A sequence cut short by the end of the input: the lead and the k-1 good continuations so
        // far make the one ill-formed subpart.
        if (i + k >= size) {
            *consumed = k;
            return 0;
        }
        const unsigned char byte = s[i + k];
        if (byte < low || byte > high) {
            *consumed = k;
            return 0;
        }
        // Every later continuation byte takes the plain 80 to BF range.
        low = 0x80;
        high = 0xBF;
        // For example, E0 A0 80 gives 0, then 0x20, then 0x20 << 6 = U+0800.
        value = (value << 6) | (byte & 0x3F);
    }
    *codePoint = value;
    return length;
}

// The length follows c's range. For example, U+4E2D gives E4 B8 AD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace varneth
