/*
 * Decodes one character reference at the start of a text. A named one is matched by prefix against
 * a fixed table; a decimal or hexadecimal number becomes UTF-8 only when it names a character.
 */
#include "pack/subtitle/character_references.h"

#include "text/utf8_sequence.h"

#include <array>
#include <cstdint>

namespace varneth::pack {
namespace {

struct Named {
    std::string_view name;
    std::string_view text;
};

constexpr std::array<Named, 6> kNamed{{
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&nbsp;", "\xC2\xA0"},
    {"&lrm;", "\xE2\x80\x8E"},
    {"&rlm;", "\xE2\x80\x8F"},
}};

// Returns the digit's value, or -1 when it is no digit; `c | 0x20` lowers an ASCII capital, so 'F'
// and 'f' both give 15.
int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

}  // namespace

std::size_t AppendReference(std::string_view text, std::string& out) {
    if (text.size() < 3 || text[0] != '&')
        return 0;
    if (text[1] != '#') {
        for (const Named& named : kNamed)
            if (text.substr(0, named.name.size()) == named.name) {
                out.append(named.text);
                return named.name.size();
            }
        return 0;
    }
    // "&#x2014;" reads hex digits from index 3 up to the ';' at index 7, giving 0x2014 and a
    // return of 8; "&#;" has no digits and returns 0.
    const bool hex = text[2] == 'x' || text[2] == 'X';
    std::size_t i = hex ? 3 : 2;
    const std::size_t digitsAt = i;
    std::uint32_t value = 0;
    // Eight digits at most: enough for U+10FFFF in either base, never an overflow.
    for (int digit; i < text.size() && i - digitsAt < 8 && (digit = DigitValue(text[i], hex)) >= 0;
         ++i)
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    if (i == digitsAt || i >= text.size() || text[i] != ';')
        return 0;
    const bool control = (value < 0x20 && value != '\t') || (value >= 0x7F && value < 0xA0);
    if (value == 0 || control || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    AppendUtf8(out, char32_t(value));
    return i + 1;
}

}  // namespace varneth::pack
