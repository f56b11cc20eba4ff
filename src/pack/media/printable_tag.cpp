/*
 * Rewrites raw bytes one character at a time into printable UTF-8. It stops once the output
 * reaches the limit, then trims back to a whole character.
 */
#include "pack/media/printable_tag.h"

#include <algorithm>

#include "text/utf8_cut.h"
#include "text/utf8_sequence.h"

namespace varneth::pack::media {

std::string PrintableTag(std::string_view raw, std::size_t limit, bool keepLineBreaks) {
    std::string out;
    out.reserve(std::min(raw.size(), limit));
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    std::size_t i = 0;
    while (i < raw.size() && out.size() < limit) {
        char32_t c = 0;
        std::size_t consumed = 0;
        const std::size_t length = Utf8SequenceAt(bytes, raw.size(), i, &c, &consumed);
        if (length == 0) {
            c = 0xFFFD;
            // At least one byte is skipped, so a bad sequence can never stall the loop.
            i += consumed > 0 ? consumed : 1;
        } else {
            i += length;
        }
        if (c == '\n' && keepLineBreaks) {
            out += '\n';
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out += ' ';  // a tab or a stray control: a space keeps words apart
        } else if (c == 0x2028 || c == 0x2029 || c == 0x202E || c == 0x202D) {
            out += ' ';  // line separators and direction overrides would garble a listing
        } else {
            AppendUtf8(out, c);
        }
    }
    // The last character appended can push past the limit by a few bytes. With limit 5, "abcd"
    // plus a two-byte "é" makes six bytes, which are cut back to four.
    out.resize(text::Utf8CutPoint(out, limit));
    return out;
}

}  // namespace varneth::pack::media
