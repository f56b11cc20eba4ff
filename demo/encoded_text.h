#pragma once
// The demo's texts (and the window tests' packs) written in the encodings uploads use: GB18030,
// Big5, UTF-16LE. glibc's iconv does it on POSIX, ICU on Windows, which has no iconv; each side
// in a file of its own, chosen by CMake.
#include <optional>
#include <string>

namespace varneth::demo {

// Nothing when the encoding is unknown or a character has no form in it.
std::optional<std::string> EncodeUtf8As(const std::string& utf8, const char* encoding);

}  // namespace varneth::demo
