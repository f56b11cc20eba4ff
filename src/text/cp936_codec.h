#pragma once
// The one place where code page 936 meets the platform: glibc's iconv on Linux, the system's own
// code page 936 (MultiByteToWideChar, WideCharToMultiByte) on Windows. Both sides follow the same
// rules and pass the same tests, down to a digest of the whole table.
#include <string>
#include <string_view>

namespace varneth {

// A character that code page 936 lacks becomes "?", and so does each maximal ill-formed subpart
// of invalid UTF-8.
std::string Cp936FromUtf8(std::string_view utf8);

// A byte that starts nothing decodable becomes U+FFFD, and the byte after it is read afresh, so
// an ASCII byte behind a broken lead byte survives.
std::string Cp936ToUtf8(std::string_view cp936);

}  // namespace varneth
