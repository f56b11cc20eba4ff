#pragma once
// What an ASS/SSA script needs of fonts, as one plain value: each family that something drawn uses
// (the styles of Dialogue events, "\fn" overrides, "\r" resets), each face of it that bold and
// italic pick, the characters each must draw, the renames that subsetting tools leave in
// comments, and the fonts the script already carries in its [Fonts] section. Read from the text
// alone: where each family is found is a later question.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/fonts/embedded_fonts.h"

namespace varneth::pack {

enum class FontFace : std::uint8_t { Regular, Bold, Italic, BoldItalic };

// "regular", "bold", "italic", "bold italic", as reports print them.
std::string_view FontFaceName(FontFace face);

struct FontFaceNeed {
    FontFace face = FontFace::Regular;
    std::vector<char32_t> characters;  // sorted, each once

    bool operator==(const FontFaceNeed&) const = default;
};

struct FontFamilyNeed {
    std::string family;      // as the script first names it, without a leading "@"
    std::string realFamily;  // the real name a rename comment gives a subset; empty when none
    std::vector<FontFaceNeed> faces;   // in the order of FontFace, only faces that draw something
    std::vector<char32_t> characters;  // of all its faces together, sorted, each once
    std::size_t events = 0;            // Dialogue events that draw in it
    bool vertical = false;             // named with "@" (vertical text) somewhere

    bool operator==(const FontFamilyNeed&) const = default;
};

// "; Font Subset: XXXXXXXX - RealName": the script names the subset, the font was RealName.
struct FontRename {
    std::string subsetFamily;
    std::string realFamily;

    bool operator==(const FontRename&) const = default;
};

struct AssFontNeeds {
    std::vector<FontFamilyNeed> families;  // by name, letter case ignored
    std::vector<FontRename> renames;       // in file order
    EmbeddedFonts embedded;                // names and decoded sizes, no bytes
    std::vector<std::string> notes;        // what was taken on a guess, for the user
    std::string problem;  // why no families are listed though the script names them; else empty

    bool operator==(const AssFontNeeds&) const = default;
};

// More families than any real script names (a few dozen at most): past it the script is refused
// rather than held in memory family by family.
inline constexpr std::size_t kMaxFontFamilies = 1000;

// Family names compare as players compare them: ASCII letters without case.
bool SameFontFamily(std::string_view a, std::string_view b);

// Never fails: a script with no styles or events needs nothing. Events that end before they
// start are never shown and need nothing either.
AssFontNeeds ReadAssFontNeeds(std::string_view utf8,
                              const EmbeddedFontLimits& limits = EmbeddedFontLimits{});

}  // namespace varneth::pack
