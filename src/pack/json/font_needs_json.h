#pragma once
// What an ASS needs of fonts as JSON: the capped child writes it, the window and scripts read it.
// Faces travel as their words ("bold italic") and characters as one UTF-8 string in code point
// order, so that a reader sees at a glance what a family must draw.
#include <string>
#include <string_view>

#include "pack/fonts/font_needs.h"

namespace varneth::pack {

// One object, ended by a line break.
std::string FontNeedsToJson(const AssFontNeeds& needs);
// False, and `out` untouched, for anything that is not a whole report.
bool FontNeedsFromJson(std::string_view text, AssFontNeeds& out);

}  // namespace varneth::pack
