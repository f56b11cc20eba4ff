#pragma once
// A font report in one line a test can compare and a reader can check by eye:
// "Arial(bold)=Hi; 黑体@=你好" — the family, its face where not regular, "@" when vertical, and
// the characters it draws.
#include <string>

#include "pack/fonts/font_needs.h"
#include "text/utf8_sequence.h"

namespace varneth::pack::testing {

inline std::string Characters(const std::vector<char32_t>& characters) {
    std::string out;
    for (char32_t c : characters)
        AppendUtf8(out, c);
    return out;
}

inline std::string Summary(const AssFontNeeds& needs) {
    std::string out;
    for (const FontFamilyNeed& family : needs.families) {
        for (const FontFaceNeed& face : family.faces) {
            if (!out.empty())
                out += "; ";
            out += family.family;
            if (face.face != FontFace::Regular)
                out += "(" + std::string(FontFaceName(face.face)) + ")";
            if (family.vertical)
                out += "@";
            out += "=" + Characters(face.characters);
        }
    }
    return out;
}

}  // namespace varneth::pack::testing
