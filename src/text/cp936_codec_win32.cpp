// Code page 936 through the system's own tables. Windows' table maps more than glibc's: the
// user-defined areas and a few stray bytes (0xFF) to the private use area, and it best-fits
// characters it lacks to look-alikes. Both are refused here, so a page reads the same on every
// platform (a digest of the whole table is tested on both).
#include <windows.h>

#include "text/codepage.h"
#include "text/cp936_codec.h"

namespace varneth {
namespace {

constexpr UINT kCodePage = 936;
constexpr char16_t kReplacement = 0xFFFD;

bool IsPrivateUse(char16_t c) {
    return c >= 0xE000 && c <= 0xF8FF;
}

bool IsTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

// The system's decoding of `bytes`, or false when it refuses them or lands in the private use
// area (which glibc's table never does).
bool DecodeStrictly(std::string_view bytes, std::u16string& out) {
    out.assign(bytes.size(), u'\0');
    const int n = MultiByteToWideChar(
        kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
        reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
    if (n <= 0)
        return false;
    out.resize(static_cast<std::size_t>(n));
    for (const char16_t c : out) {
        if (IsPrivateUse(c))
            return false;
    }
    return true;
}

// Bytes of the unit at `i`: a lead byte with a trail byte after it, or a single byte.
std::size_t UnitLength(std::string_view bytes, std::size_t i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    return (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size() &&
            IsTrailByte(static_cast<unsigned char>(bytes[i + 1])))
               ? 2
               : 1;
}

// The unit at `i` alone, advancing `i`: a lead byte whose pair decodes to nothing becomes U+FFFD
// and the byte after it is read afresh.
void DecodeUnit(std::string_view bytes, std::size_t& i, std::u16string& out,
                std::u16string& scratch) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
        out.push_back(b);
        ++i;
        return;
    }
    const std::size_t length = UnitLength(bytes, i);
    if (DecodeStrictly(bytes.substr(i, length), scratch) && scratch.size() == 1) {
        out += scratch;
        i += length;
    } else {
        out.push_back(kReplacement);
        ++i;
    }
}

// A few kilobytes of whole units per call; only a piece with a fault in it goes unit by unit,
// so one bad byte does not cost the whole page a call per character.
constexpr std::size_t kPiece = 4096;

std::u16string Decode(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::u16string piece;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t end = i;
        while (end < bytes.size() && end - i < kPiece)
            end += UnitLength(bytes, end);
        if (DecodeStrictly(bytes.substr(i, end - i), piece)) {
            out += piece;
            i = end;
            continue;
        }
        while (i < end)
            DecodeUnit(bytes, i, out, piece);
    }
    return out;
}

}  // namespace

std::string Cp936FromUtf8(std::string_view utf8) {
    if (utf8.empty())
        return {};
    // What glibc's table lacks becomes "?" before the system sees it: characters beyond the BMP
    // (one "?" for the pair), the private use area, and U+FFFD from ill-formed input.
    std::u16string wide = Utf8ToUtf16(utf8);
    std::u16string ready;
    ready.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            ready.push_back(u'?');
            ++i;  // Utf8ToUtf16 writes surrogates only in pairs
        } else if (IsPrivateUse(c) || c == kReplacement) {
            ready.push_back(u'?');
        } else {
            ready.push_back(c);
        }
    }
    // A UTF-16 unit becomes at most two bytes.
    std::string out(ready.size() * 2, '\0');
    const int n = WideCharToMultiByte(
        kCodePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(ready.data()),
        static_cast<int>(ready.size()), out.data(), static_cast<int>(out.size()), "?", nullptr);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::string Cp936ToUtf8(std::string_view cp936) {
    return Utf16ToUtf8(Decode(cp936));
}

}  // namespace varneth
