/*
 * Checks, repairs and measures UTF-8 against the Unicode table of well-formed sequences. All three
 * use one reader, which gives a sequence's length, or 0 and the length of the ill-formed part to
 * step over.
 */
#include "pack/encoding/utf8_validity.h"

#include <cstdint>
#include <cstring>

namespace varneth::pack {
namespace {

bool Between(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// Length of the well-formed UTF-8 sequence at `i` (the Unicode table: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 with `bad` set to its maximal ill-formed part, which
// becomes one U+FFFD.
std::size_t Utf8SequenceAt(const unsigned char* s, std::size_t size, std::size_t i,
                           std::size_t& bad) {
    const unsigned char lead = s[i];
    bad = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length;
    // Four leads narrow the second byte: after E0 it must be A0–BF (no overlong forms), after ED
    // 80–9F (no surrogates), after F0 90–BF, and after F4 80–8F (nothing above U+10FFFF). Leads
    // 80–C1 and F5–FF fail at once with bad = 1.
    unsigned char low = 0x80, high = 0xBF;
    if (Between(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (Between(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (Between(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A failure at k sets bad = k, so the lead and its good continuations become one U+FFFD and
    // the byte at k is read afresh. For E0 A0 41, E0 A0 is one part and 41 stays ASCII.
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= size || !Between(s[i + k], k == 1 ? low : 0x80, k == 1 ? high : 0xBF)) {
            bad = k;
            return 0;
        }
    }
    return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time: most of a subtitle is ASCII.
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            // memcpy reads the word with no alignment needed. A word with any high bit set falls
            // through and reads one sequence at i.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        std::size_t bad;
        const std::size_t length = Utf8SequenceAt(s, size, i, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string RepairUtf8(std::string_view bytes, bool& exact) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string out;
    out.reserve(bytes.size() + 16);
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad;
        if (const std::size_t length = Utf8SequenceAt(s, bytes.size(), i, bad); length > 0) {
            i += length;
            continue;
        }
        // exact is only ever cleared here, so the caller must set it to true first.
        exact = false;
        out.append(bytes.substr(runStart, i - runStart)).append("\xEF\xBF\xBD");
        i += bad;
        runStart = i;
    }
    out.append(bytes.substr(runStart));
    return out;
}

Utf8Fit MeasureUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    Utf8Fit fit;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad;
        const std::size_t length = Utf8SequenceAt(s, bytes.size(), i, bad);
        fit.sequences += length > 1;
        fit.illFormed += length == 0;
        // bad is at least 1, so an ill-formed part still moves the walk forward.
        i += length > 0 ? length : bad;
    }
    return fit;
}

}  // namespace varneth::pack
