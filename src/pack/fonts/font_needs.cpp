/*
 * Works out which font families, faces and characters an ASS/SSA script draws. ReadAssFontNeeds
 * reads styles into a StyleBook and events into cues, then walks each shown cue with
 * WalkDrawnText. Every drawn character goes into a FamilyUse keyed by the lower-cased family, in
 * one of four face sets. Each use then becomes a FontFamilyNeed with any subset rename from
 * comments, beside the [Fonts] sizes and notes on what was guessed.
 */
#include "pack/fonts/font_needs.h"

#include <array>
#include <map>
#include <set>

#include "pack/fonts/drawn_text.h"
#include "pack/subtitle/ass_styles.h"
#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_document.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

constexpr std::string_view kSubsetComment = "Font Subset:";

struct FamilyUse {
    std::string family;
    // Indexed as bold + 2 × italic, the order of FontFace: 0 regular, 1 bold, 2 italic, 3 bold
    // italic.
    std::array<std::set<char32_t>, 4> faces;
    std::size_t events = 0;
    // SIZE_MAX matches no event index, so the first event drawing in the family is counted.
    std::size_t lastEvent = SIZE_MAX;
    bool vertical = false;
};

// "; Font Subset: 5RCX1VZ4 - 方正准圆_GBK", wherever the tool left it.
std::vector<FontRename> ReadRenames(std::string_view utf8) {
    std::vector<FontRename> renames;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t eol = LineEndAt(utf8, pos);
        std::string_view line = TrimAssSpaces(utf8.substr(pos, eol - pos));
        pos = eol + LineEndLength(utf8, eol);
        if (line.empty() || line.front() != ';')
            continue;
        line = TrimAssSpaces(line.substr(1));
        if (!text::StartsWithAsciiNoCase(line, kSubsetComment))
            continue;
        line = line.substr(kSubsetComment.size());
        // The first " - " splits: "; Font Subset: AB12 - Real - Name" gives subset "AB12" and real
        // "Real - Name".
        const std::size_t dash = line.find(" - ");
        if (dash == std::string_view::npos)
            continue;
        const std::string_view subset = TrimAssSpaces(line.substr(0, dash));
        const std::string_view real = TrimAssSpaces(line.substr(dash + 3));
        if (!subset.empty() && !real.empty())
            renames.push_back({std::string(subset), std::string(real)});
    }
    return renames;
}

std::string PluralEvents(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " event" : " events");
}

}  // namespace

std::string_view FontFaceName(FontFace face) {
    switch (face) {
        case FontFace::Regular:
            return "regular";
        case FontFace::Bold:
            return "bold";
        case FontFace::Italic:
            return "italic";
        case FontFace::BoldItalic:
            return "bold italic";
    }
    return "regular";
}

bool SameFontFamily(std::string_view a, std::string_view b) {
    return text::EqualsAsciiNoCase(a, b);
}

AssFontNeeds ReadAssFontNeeds(std::string_view utf8, const EmbeddedFontLimits& limits) {
    AssFontNeeds needs;
    const StyleBook styles(ReadAssStyles(utf8));
    // Events whose style is not found are drawn in this; Find also matches "default" in other
    // letter case.
    const AssStyle* fallback = styles.Find("Default");
    // Families differing only in ASCII case merge here, and come out in this key's order.
    std::map<std::string, FamilyUse> uses;  // by the name in lower case
    std::map<std::string_view, std::size_t> undefinedStyles;
    std::size_t unnamed = 0;
    bool tooMany = false;

    const SubtitleDocument document = ReadAss(utf8);
    for (std::size_t event = 0; event < document.cues.size(); ++event) {
        const SubtitleCue& cue = document.cues[event];
        if (cue.endMs <= cue.startMs)
            continue;
        const AssStyle* style = styles.Find(cue.style);
        // A player draws an event of a style the script lacks in its Default style.
        if (!style) {
            ++undefinedStyles[cue.style];
            style = fallback;
        }
        // Characters come in runs of one font: the family found last is looked up once a run.
        std::string_view lastName;
        FamilyUse* last = nullptr;
        WalkDrawnText(cue.text, style, styles, [&](const DrawnFont& font, char32_t c) {
            // Compares the view's address and length, not its text; an equal name from another
            // place merely takes the full lookup.
            if (last && font.family.data() == lastName.data() &&
                font.family.size() == lastName.size()) {
                last->faces[(font.bold ? 1 : 0) + (font.italic ? 2 : 0)].insert(c);
                return;
            }
            std::string_view family = TrimAssSpaces(font.family);
            const bool vertical = !family.empty() && family.front() == '@';
            if (vertical)
                family = TrimAssSpaces(family.substr(1));
            // An empty family, or "@" alone, adds one per character to the unnamed count.
            if (family.empty()) {
                ++unnamed;
                return;
            }
            std::string key = text::AsciiLower(family);
            // Past the cap, new families are dropped and the script is marked; families already
            // held keep gathering characters.
            if (uses.size() == kMaxFontFamilies && !uses.contains(key)) {
                tooMany = true;
                return;
            }
            // std::map nodes stay in place, so the pointer kept in last survives later insertions.
            FamilyUse& use = uses[std::move(key)];
            if (use.family.empty())
                use.family = family;
            use.vertical = use.vertical || vertical;
            use.faces[(font.bold ? 1 : 0) + (font.italic ? 2 : 0)].insert(c);
            if (use.lastEvent != event) {
                use.lastEvent = event;
                ++use.events;
            }
            lastName = font.family;
            last = &use;
        });
    }

    needs.renames = ReadRenames(utf8);
    needs.embedded = ReadEmbeddedFonts(utf8, FontBytes::SizesOnly, limits);
    // Renames and embedded fonts are still reported; families and notes are not.
    if (tooMany) {
        needs.problem = "the script names more than " + std::to_string(kMaxFontFamilies) +
                        " font families, more than any player is asked to find";
        return needs;
    }
    for (auto& [key, use] : uses) {
        FontFamilyNeed need;
        need.family = std::move(use.family);
        need.events = use.events;
        need.vertical = use.vertical;
        std::set<char32_t> all;
        for (std::size_t face = 0; face < use.faces.size(); ++face) {
            if (use.faces[face].empty())
                continue;
            all.insert(use.faces[face].begin(), use.faces[face].end());
            need.faces.push_back(
                {static_cast<FontFace>(face), {use.faces[face].begin(), use.faces[face].end()}});
        }
        need.characters.assign(all.begin(), all.end());
        // Every rename is checked, so of two for one subset the later in the file wins.
        for (const FontRename& rename : needs.renames)
            if (SameFontFamily(rename.subsetFamily, need.family))
                need.realFamily = rename.realFamily;
        needs.families.push_back(std::move(need));
    }

    // Notes come out in style-name order; their wording depends on whether a Default style exists.
    for (const auto& [name, count] : undefinedStyles)
        needs.notes.push_back(
            PluralEvents(count) + " of the style \"" + std::string(name) +
            "\", which the script does not define: " +
            (fallback ? "drawn in its Default style" : "drawn in the player's own font"));
    if (unnamed > 0)
        needs.notes.push_back(std::to_string(unnamed) +
                              " characters are drawn in a font no style or override names");
    return needs;
}

}  // namespace varneth::pack
