#pragma once
// What Windows refuses in a file name, decided once for every name the program makes: a pack's
// entries, a subtitle named for a video, a download's suggested name. A folder written on Linux
// can then be copied to Windows as it is.
#include <cstddef>
#include <string_view>

namespace varneth::pack {

// The longest name of one file or folder, in bytes of UTF-8.
inline constexpr std::size_t kMaxNameBytes = 255;

// Refused by Windows anywhere in a name; the program writes '_' instead.
[[nodiscard]] constexpr bool IsRefusedOnWindows(char32_t c) {
    return c == ':' || c == '?' || c == '*' || c == '<' || c == '>' || c == '|' || c == '"';
}

// A device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9, LPT0 to LPT9, also with a
// superscript 1, 2 or 3), whatever the case and extension: Windows opens the device, never a
// file, by such a name (UTF-8).
[[nodiscard]] bool IsReservedOnWindows(std::string_view name);

}  // namespace varneth::pack
