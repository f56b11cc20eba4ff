/*
 * Finds control characters and bidirectional marks by their UTF-8 bytes, and makes a name fit for
 * a terminal. HiddenCharacterLength matches byte patterns without decoding, so it only recognises
 * the well-formed encodings it lists. PrintableName first repairs the name to valid UTF-8, then
 * replaces each match with U+FFFD.
 */
#include "pack/naming/printable_name.h"

#include "pack/encoding/utf8_validity.h"

namespace varneth::pack {
namespace {

// The UTF-8 bytes of U+FFFD, the character each hidden one is shown as.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Bytes past the end read as 0, which matches no lead or continuation byte tested below, so
// looking ahead near the end needs no bounds check.
unsigned char At(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

}  // namespace

std::size_t HiddenCharacterLength(std::string_view utf8, std::size_t at) {
    const unsigned char b = At(utf8, at);
    if (at >= utf8.size()) {
        return 0;
    }
    if (b < 0x20 || b == 0x7F) {
        return 1;
    }
    const unsigned char b1 = At(utf8, at + 1);
    const unsigned char b2 = At(utf8, at + 2);
    // C1 controls, U+0080..U+009F.
    if (b == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) {
        return 2;
    }
    // U+061C ARABIC LETTER MARK.
    if (b == 0xD8 && b1 == 0x9C) {
        return 2;
    }
    // The lead bytes E2 80 cover U+2000..U+203F; for example, U+200F is E2 80 8F, and U+202E is E2
    // 80 AE.
    if (b == 0xE2 && b1 == 0x80) {
        // U+200E, U+200F (LRM, RLM) and U+202A..U+202E (embeddings and overrides).
        if (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE)) {
            return 3;
        }
    }
    // U+2066..U+2069 (isolates).
    if (b == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) {
        return 3;
    }
    return 0;
}

std::string PrintableName(std::string_view name) {
    bool exact = true;
    const std::string utf8 = RepairUtf8(name, exact);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Skipping by the hidden length keeps `i` on a character boundary. Any other byte is
        // copied on its own, so the bytes of a multibyte character pass through one by one.
        if (const std::size_t hidden = HiddenCharacterLength(utf8, i); hidden > 0) {
            out += kReplacement;
            i += hidden;
        } else {
            out.push_back(utf8[i]);
            ++i;
        }
    }
    return out;
}

}  // namespace varneth::pack
