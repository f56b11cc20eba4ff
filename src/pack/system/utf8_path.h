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

// Never throws: a name that is not valid Unicode (Windows allows a lone surrogate) is named by a
// placeholder. On Linux the bytes come back as they are, whatever they are.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        return "(a name that is not valid Unicode)";
    }
}

}  // namespace varneth::pack
