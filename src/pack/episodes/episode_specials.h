#pragma once
// Specials, read from the words of a cleaned name: S00 aside (the forms read it), "OVA", "OAD",
// "NCOP", "特别篇" and "番外" anywhere; "SP" and "Special" at a number or alone; openings, endings,
// previews, commercials and menus ("OP", "ED", "PV", "CM", "Menu") at a number or standing alone.
// A special is a mark, not letters inside a title: "takt op.Destiny", "PV=nRT" and
// "番外＆怪物季" are titles.
#include <string_view>

namespace varneth::pack {

// `episodeRead`: a form found the episode; `seasonEpisodeRead`: that form was S01E01.
bool SpecialWordIn(std::string_view cleaned, bool episodeRead, bool seasonEpisodeRead);

}  // namespace varneth::pack
