/*
 * Decides whether a name is a Windows device name. It upper-cases the part before the first dot,
 * drops trailing spaces, then compares the result with fixed names, or with COM/LPT followed by
 * one digit or a superscript 1-3.
 */
#include "pack/naming/windows_names.h"

#include <string>

#include "text/ascii.h"

namespace varneth::pack {

bool IsReservedOnWindows(std::string_view name) {
    // For example, "com1 .txt" gives "COM1 ", and trimming that gives "COM1", which is reserved.
    std::string base = text::AsciiUpper(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$") {
        return true;
    }
    if (!base.starts_with("COM") && !base.starts_with("LPT")) {
        return false;
    }
    const std::string_view number = std::string_view(base).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace varneth::pack
