#pragma once
// The small pieces of ASS/SSA syntax that reading, writing back, the SRT conversion and the
// bilingual split share: an event's fields, its position marks, a style name that says English.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/ascii.h"

namespace varneth::pack {

// The event after "Dialogue:", cut into `count` fields; the last takes the rest of the line, so
// the commas of the text stay in it. Fewer fields when the line has too few commas.
std::vector<std::string_view> SplitAssFields(std::string_view body, std::size_t count);

// The first position mark in the text's override blocks: "\an1".."\an9", or SSA's "\a1".."\a11"
// turned into the keypad; 0 when the text sets none.
std::int8_t AssAlignmentInText(std::string_view text);
// A style's Alignment field: keypad for ASS, SSA's legacy numbers when `legacy`.
std::int8_t AssAlignmentValue(std::string_view field, bool legacy);

// "Eng", "EN", "English" as a word of the name: "Default-Eng", "EN_Top", "SubEN", "英文" not.
bool StyleNameSaysEnglish(std::string_view name);
// "OP", "ED", "OP_CN", "EDJP", "Song", "Lyrics", "Insert-JP", "Karaoke": the style's own name
// says it holds a song.
bool StyleNameSaysSong(std::string_view name);

// A number field or an override's argument: spaces, an optional minus sign and up to six digits,
// what follows them ignored; nullopt when no digit comes.
std::optional<std::int32_t> AssInteger(std::string_view text);

// An ASS field without the spaces and tabs around it.
constexpr std::string_view TrimAssSpaces(std::string_view text) {
    return text::TrimAscii(text);
}
using text::EqualsAsciiNoCase;

}  // namespace varneth::pack
