#pragma once
// The [Fonts] section of an ASS/SSA: "fontname: <file name>", then the font's bytes, each 3 bytes
// as 4 characters of 6 bits plus 33 ('!' to '`'), 80 characters a line, a short last group for the
// remainder (2 characters for 1 byte, 3 for 2). Encoded lines may begin with "[", so a section
// ends only at a line that no encoding can write: "[", a name with a space or a small letter, "]".
// The section is read within fixed limits, counted as it goes, so a script claiming a font of a
// gigabyte is refused before that much is held.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varneth::pack {

struct EmbeddedFontLimits {
    std::size_t maxFonts = 256;
    std::uint64_t maxFontBytes = 64ull << 20;      // above the largest CJK fonts (about 60 MB)
    std::uint64_t maxSectionBytes = 256ull << 20;  // all fonts together, decoded

    bool operator==(const EmbeddedFontLimits&) const = default;
};

struct EmbeddedFont {
    std::string fileName;    // as the script writes it
    std::uint64_t size = 0;  // decoded bytes
    std::string bytes;       // the font itself, when asked for
    std::string problem;     // why this font cannot be used; empty when it can

    bool operator==(const EmbeddedFont&) const = default;
};

struct EmbeddedFonts {
    std::vector<EmbeddedFont> fonts;  // in file order; empty when the section is refused
    std::string problem;              // why the section was refused; empty when it was read

    bool operator==(const EmbeddedFonts&) const = default;
};

enum class FontBytes { SizesOnly, Keep };

EmbeddedFonts ReadEmbeddedFonts(std::string_view utf8, FontBytes keep,
                                const EmbeddedFontLimits& limits = EmbeddedFontLimits{});

// One font as the section carries it: its "fontname:" line and its encoded lines, each ended by
// `lineEnd`. The exact inverse of reading.
std::string EncodeEmbeddedFont(std::string_view fileName, std::string_view bytes,
                               std::string_view lineEnd = "\n");

// True for a line that heads a section ("[Fonts]", "[Events]"), never for an encoded line.
bool IsAssSectionHeader(std::string_view trimmedLine);

}  // namespace varneth::pack
