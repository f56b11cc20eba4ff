#include "pack/naming/name_case.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "pack/system/utf8_path.h"
#include "text/ascii.h"

namespace varneth::pack {

// Windows compares names through the upcase table of the volume: one UTF-16 unit to one, from
// Unicode's simple uppercase mappings. ICU's u_toupper is that same simple mapping, so beyond
// ASCII a name folds as NTFS folds it ("É" and "é", "Д" and "д", "Ａ" and "ａ"), and never by full
// case folding ("ß" and "SS" stay two names, as they are two files on Windows). Code points past
// U+FFFF are left as they are: the table has only 16-bit units. Where ICU's Unicode version and
// the volume's table differ, folding a pair Windows would not costs a number in a name, and that
// is the side to err on: a missed pair is a file overwritten.
std::string FoldedNameCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = int32_t(utf8.size());
    int32_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {
            out.push_back(text::AsciiUpper(char(bytes[i])));
            ++i;
            continue;
        }
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || c > 0xFFFF) {
            out.append(utf8.substr(std::size_t(start), std::size_t(i - start)));
            continue;
        }
        const UChar32 upper = u_toupper(c);
        if (upper > 0xFFFF) {
            out.append(utf8.substr(std::size_t(start), std::size_t(i - start)));
            continue;
        }
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(encoded, n, upper);
        out.append(reinterpret_cast<const char*>(encoded), std::size_t(n));
    }
    return out;
}

std::string FoldedPathKey(const std::filesystem::path& path) {
    return FoldedNameCase(Utf8FromPath(path.lexically_normal()));
}

}  // namespace varneth::pack
