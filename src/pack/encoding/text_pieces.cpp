#include "pack/encoding/text_pieces.h"

#include <algorithm>

namespace varneth::pack {
namespace {

unsigned char At(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// The code unit at even offset `i`.
unsigned Utf16Unit(std::string_view s, std::size_t i, TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le ? At(s, i) | (At(s, i + 1) << 8)
                                             : (At(s, i) << 8) | At(s, i + 1);
}

// Just after the first line end in [from, limit), or npos.
std::size_t AfterLineEnd(std::string_view body, std::size_t from, std::size_t limit,
                         TextEncoding encoding) {
    if (IsUtf16(encoding)) {
        for (std::size_t i = from; i + 1 < limit; i += 2) {
            if (Utf16Unit(body, i, encoding) == '\n')
                return i + 2;
        }
        return std::string_view::npos;
    }
    // 0x0A is never part of a multi-byte character in GB18030, Big5, Shift_JIS or EUC-KR: their
    // second bytes start at 0x30 (GB18030's four-byte form) or 0x40.
    const std::size_t at = body.substr(0, limit).find('\n', from);
    return at == std::string_view::npos ? at : at + 1;
}

// A character boundary at or just before `cut` (from < cut < body.size()).
std::size_t CharacterBoundary(std::string_view body, std::size_t from, std::size_t cut,
                              TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            // Back past at most three continuation bytes; more of them are damage that
            // becomes U+FFFD byte by byte wherever it is cut.
            for (int back = 0; back < 3 && cut > from + 1 && (At(body, cut) & 0xC0) == 0x80; ++back)
                --cut;
            return cut;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            // Not between the two halves of a surrogate pair.
            const unsigned before = Utf16Unit(body, cut - 2, encoding);
            return before >= 0xD800 && before <= 0xDBFF && cut - 2 > from ? cut - 2 : cut;
        }
        case TextEncoding::Windows1252:
            return cut;
        case TextEncoding::Gb18030:
        case TextEncoding::Big5:
        case TextEncoding::ShiftJis:
        case TextEncoding::EucKr:
            break;
    }
    // Double-byte encodings: their lead bytes are all 0x81 or above, so a byte below 0x80 after
    // another one below 0x80 starts a character. Looked for backwards, then forwards; a piece of
    // nothing but high bytes runs on to the end (the text's own size limit bounds it).
    for (std::size_t i = cut; i > from + 1; --i) {
        if (At(body, i) < 0x80 && At(body, i - 1) < 0x80)
            return i;
    }
    for (std::size_t i = cut + 1; i < body.size(); ++i) {
        if (At(body, i) < 0x80 && At(body, i - 1) < 0x80)
            return i;
    }
    return body.size();
}

}  // namespace

std::size_t PieceEnd(std::string_view body, std::size_t start, TextEncoding encoding,
                     std::size_t pieceBytes) {
    pieceBytes = std::max<std::size_t>(pieceBytes & ~std::size_t{1}, 2);  // whole UTF-16 units
    if (body.size() - start <= pieceBytes)
        return body.size();
    const std::size_t limit = std::min(body.size(), start + 2 * pieceBytes);
    if (const std::size_t end = AfterLineEnd(body, start + pieceBytes, limit, encoding);
        end != std::string_view::npos)
        return end;
    if (limit == body.size())
        return body.size();
    return CharacterBoundary(body, start, limit, encoding);
}

}  // namespace varneth::pack
