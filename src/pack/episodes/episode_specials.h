#pragma once
// Specials, read from the words of a cleaned name: S00 aside (the forms read it), "OVA", "OAD",
// "NCOP", "特别篇" and "番外" anywhere; "SP" and "Special" at a number or alone; openings, endings,
// previews, commercials and menus ("OP", "ED", "PV", "CM", "Menu") at a number or standing alone.
// A special is a mark, not letters inside a title: "takt op.Destiny", "PV=nRT" and
// "番外＆怪物季" are titles.
#include <cstddef>
#include <optional>
#include <string_view>

namespace varneth::pack {

// `episodeEnd`: where the number of the form that found the episode ends, when one did;
// `seasonEpisodeRead`: that form was S01E01.
bool SpecialWordIn(std::string_view cleaned, std::optional<std::size_t> episodeEnd,
                   bool seasonEpisodeRead);

}  // namespace varneth::pack
