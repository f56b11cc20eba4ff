#pragma once
// An event's text as a player draws it: the characters shown, each with the font it is drawn in.
// The style gives the first font; "\fn", "\b", "\i" change it, "\r" returns to the line's style or
// to a named one, and "\p1" starts a drawing whose commands are no characters. Line breaks ("\N",
// "\n") and hard spaces ("\h") are layout, not characters a font is asked for.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pack/subtitle/ass_styles.h"

namespace varneth::pack {

struct DrawnFont {
    std::string_view family;  // as named, "@" kept; empty when nothing names one
    bool bold = false;
    bool italic = false;

    bool operator==(const DrawnFont&) const = default;
};

// The script's styles, found by name as players find them, by index: a script may hold
// thousands of styles, and each event asks.
class StyleBook {
  public:
    explicit StyleBook(std::vector<AssStyle> styles);
    // The style of that name (a leading "*" ignored), the same name in other letter case, or null.
    // Of two styles of one name, the later one, as the later line replaces the earlier.
    const AssStyle* Find(std::string_view name) const;

  private:
    std::vector<AssStyle> styles_;
    std::unordered_map<std::string_view, std::size_t> byName_;
    std::unordered_map<std::string, std::size_t> byFoldedName_;
};

// The font a style draws in.
DrawnFont StyleFont(const AssStyle& style);
// A style's or an override's bold value: -1 and 1 are bold, so is a weight of 600 or more (the
// nearest face to a semi-bold is the bold one); 0 and lighter weights are not.
bool IsBoldValue(int value);

// Calls `draw` for each character drawn, in order. `lineStyle` may be null (no style known): then
// characters before any "\fn" are drawn in a font with no family.
void WalkDrawnText(std::string_view text, const AssStyle* lineStyle, const StyleBook& styles,
                   const std::function<void(const DrawnFont&, char32_t)>& draw);

}  // namespace varneth::pack
