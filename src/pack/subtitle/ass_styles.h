#pragma once
// The styles of an ASS/SSA script ([V4+ Styles], SSA's [V4 Styles]), read once for everything
// that needs them: the reader takes each style's position, the font report its font and face.
#include <cstdint>
#include <string_view>
#include <vector>

namespace varneth::pack {

struct AssStyle {
    std::string_view name;  // trimmed; points into the text read
    std::string_view fontName;
    std::int32_t bold = 0;  // as written: -1 (or 1) bold, 0 not, or a weight from 100 up
    std::int32_t italic = 0;
    std::int8_t alignment = 0;  // keypad, SSA's legacy numbers already turned
};

// In file order. A Style line before its section's Format line, or with fewer fields than it
// names, is left out, as players leave it.
std::vector<AssStyle> ReadAssStyles(std::string_view utf8);

// A Format line's field names, trimmed, in order.
std::vector<std::string_view> AssFieldNames(std::string_view list);

}  // namespace varneth::pack
