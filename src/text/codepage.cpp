/*
 * Converts between code-page-936 Text and Unicode. The Text conversions pass UTF-8 to the platform
 * codec (Cp936FromUtf8, Cp936ToUtf8). UTF-16 is reached only by way of UTF-8, through the two
 * hand-written converters at the end. Ill-formed UTF-8 and unpaired surrogates both become U+FFFD.
 */
#include "text/codepage.h"

#include "text/cp936_codec.h"
#include "text/utf8_sequence.h"

namespace varneth {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

Text Utf8ToLocalText(std::string_view utf8) {
    // The text ends at the first zero byte; nothing before it depends on what follows.
    utf8 = utf8.substr(0, utf8.find('\0'));
    return Text(Cp936FromUtf8(utf8));
}

Text Utf8ToLocalText(const Bytes& utf8) {
    return Utf8ToLocalText(utf8.view());
}

std::string LocalToUtf8(const Text& text) {
    return Cp936ToUtf8(text.view());
}

std::u16string LocalToUtf16(const Text& text) {
    return Utf8ToUtf16(LocalToUtf8(text));
}

Text Utf16ToLocal(std::u16string_view utf16) {
    return Text(Cp936FromUtf8(Utf16ToUtf8(utf16)));
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        std::size_t consumed;
        // Utf8SequenceAt returns the length of a well-formed sequence. For an ill-formed one it
        // returns 0 and sets `consumed` to the bytes to step over.
        const std::size_t length = Utf8SequenceAt(s, utf8.size(), i, &c, &consumed);
        if (length == 0) {
            c = kReplacement;
            i += consumed;
        } else {
            i += length;
        }
        // Above the BMP a code point needs a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // giving 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // One UTF-16 unit gives at most three UTF-8 bytes; a pair gives four bytes for two units,
    // which is less.
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // This is the inverse of the split above: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // an unpaired surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace varneth
