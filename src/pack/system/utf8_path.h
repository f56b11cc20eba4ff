#pragma once
// Paths made from UTF-8 and read back as UTF-8. A std::filesystem::path built from a std::string
// takes the bytes in the system's narrow encoding, which on Windows is the ANSI code page: a
// Chinese name on a machine whose code page is not 936 would come out garbled. Built from char8_t
// it is read as UTF-8 on every system, so every path the pack library makes from a name goes
// through here, and every path it names in a message comes back through here.
#include <filesystem>
#include <string>
#include <string_view>

namespace varneth::pack {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// UTF-16 as UTF-8, a lone surrogate (which NTFS allows in a name) as U+FFFD: the rest of the name
// stays as it is, so that names still tell apart and a message still says which file.
inline std::string Utf8FromUtf16Lossy(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Every path read back as UTF-8 goes through here, never through u8string() alone: on Windows that
// throws on a name holding a lone surrogate, and a throw out of a worker thread ends the program.
// On Linux the bytes come back as they are, whatever they are.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    if constexpr (sizeof(std::filesystem::path::value_type) == sizeof(char16_t)) {
        const auto& native = path.native();
        return Utf8FromUtf16Lossy(
            std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
    } else {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
}

}  // namespace varneth::pack
