/*
 * Reads the style lines of an ASS or SSA script by the field names of their section's Format line.
 * Each bracketed header resets the names and says whether the section is SSA's legacy one; each
 * Format line in a style section supplies names, and each Style line after it is split into that
 * many values, from which name, font, bold, italic and alignment are picked without regard to
 * case.
 */
#include "pack/subtitle/ass_styles.h"

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/subtitle_clock.h"
#include "text/ascii.h"

namespace varneth::pack {
// Every comma starts a new name, even at the ends: "A,B" gives A and B, "A," gives A and an empty
// name, and an empty list gives one empty name.
std::vector<std::string_view> AssFieldNames(std::string_view list) {
    std::vector<std::string_view> names;
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos)
            comma = list.size();
        names.push_back(TrimAssSpaces(list.substr(pos, comma - pos)));
        pos = comma + 1;
    }
    return names;
}

std::vector<AssStyle> ReadAssStyles(std::string_view utf8) {
    std::vector<AssStyle> styles;
    std::vector<std::string_view> fields;
    bool inStyles = false, legacy = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t eol = LineEndAt(utf8, pos);
        const std::string_view line = TrimAssSpaces(utf8.substr(pos, eol - pos));
        pos = eol + LineEndLength(utf8, eol);
        if (!line.empty() && line.front() == '[') {
            legacy = text::StartsWithAsciiNoCase(line, "[V4 Styles]");
            inStyles = legacy || text::StartsWithAsciiNoCase(line, "[V4+ Styles]");
            // Clearing the names at each header keeps a Style line placed before its own section's
            // Format line from using another section's names.
            fields.clear();
            continue;
        }
        if (!inStyles)
            continue;
        if (text::StartsWithAsciiNoCase(line, "Format:")) {
            fields = AssFieldNames(line.substr(7));
            continue;
        }
        if (!text::StartsWithAsciiNoCase(line, "Style:") || fields.empty())
            continue;
        const std::vector<std::string_view> values = SplitAssFields(line.substr(6), fields.size());
        // A line with too few commas is left out; extra commas stay in the last value.
        if (values.size() != fields.size())
            continue;
        AssStyle style;
        // Fields the Format line does not name keep their defaults; an unreadable Bold or Italic
        // reads as 0.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string_view field = fields[i];
            if (EqualsAsciiNoCase(field, "Name"))
                style.name = TrimAssSpaces(values[i]);
            else if (EqualsAsciiNoCase(field, "Fontname"))
                style.fontName = TrimAssSpaces(values[i]);
            else if (EqualsAsciiNoCase(field, "Bold"))
                style.bold = AssInteger(values[i]).value_or(0);
            else if (EqualsAsciiNoCase(field, "Italic"))
                style.italic = AssInteger(values[i]).value_or(0);
            else if (EqualsAsciiNoCase(field, "Alignment"))
                style.alignment = AssAlignmentValue(values[i], legacy);
        }
        styles.push_back(style);
    }
    return styles;
}

}  // namespace varneth::pack
