// ASS/SSA events into cues. The Format line of [Events] names the fields; without one the usual
// V4+ order is taken. Comment lines are no cues; they stay in the source for writing back, and
// those timed by syllable are kept aside as the lines of a song.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "pack/subtitle/ass_styles.h"
#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {
namespace {

// The V4+ order taken when no usable Format line is read: LayoutOf gives it Layer 0, Start 1, End
// 2, Style 3 and ten fields in all, with Text last.
constexpr std::string_view kUsualFields[] = {"Layer",   "Start",   "End",     "Style",  "Name",
                                             "MarginL", "MarginR", "MarginV", "Effect", "Text"};

// Where the fields the reader needs sit among an event's `count` fields; hasStyle and hasLayer say
// whether the Format named them, and usable is set only when Start and End were found and Text is
// the last name.
struct EventLayout {
    std::size_t count = 0;
    std::size_t start = 0, end = 0, style = 0, layer = 0;
    bool hasStyle = false, hasLayer = false, usable = false;
};

// A name met twice keeps its last index. SSA's Marked takes the place of Layer, so "Marked, Start,
// End, Style, Name, MarginL, MarginR, MarginV, Effect, Text" gives layer 0, start 1, end 2, style
// 3 and a usable layout.
EventLayout LayoutOf(const std::vector<std::string_view>& names) {
    EventLayout layout;
    layout.count = names.size();
    bool start = false, end = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (EqualsAsciiNoCase(names[i], "Start")) {
            layout.start = i;
            start = true;
        } else if (EqualsAsciiNoCase(names[i], "End")) {
            layout.end = i;
            end = true;
        } else if (EqualsAsciiNoCase(names[i], "Style")) {
            layout.style = i;
            layout.hasStyle = true;
        } else if (EqualsAsciiNoCase(names[i], "Layer") || EqualsAsciiNoCase(names[i], "Marked")) {
            layout.layer = i;
            layout.hasLayer = true;
        }
    }
    // Text is the last field: it alone may hold commas.
    layout.usable = start && end && !names.empty() && EqualsAsciiNoCase(names.back(), "Text");
    return layout;
}

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && EqualsAsciiNoCase(line.substr(0, prefix.size()), prefix);
}

// Strips an SSA "Marked=" prefix; a negative or unreadable value becomes 0, so "Marked=1" gives 1
// and "-2" gives 0.
std::int32_t LayerValue(std::string_view field) {
    field = TrimAssSpaces(field);
    if (StartsWithNoCase(field, "Marked="))
        field.remove_prefix(7);
    return std::max<std::int32_t>(0, AssInteger(field).value_or(0));
}

}  // namespace

SubtitleDocument ReadAss(std::string_view utf8) {
    SubtitleDocument document;
    document.format = CueFormat::Ass;
    document.source = utf8;
    // The whole document takes its line end from the first line: when that line's end is two bytes
    // long, lineEnd becomes CR LF.
    if (const std::size_t eol = LineEndAt(utf8, 0); LineEndLength(utf8, eol) == 2)
        document.lineEnd = "\r\n";

    // Events that come before any Format line, or in a file with none, are read by the usual
    // order.
    std::vector<std::string_view> eventFields(std::begin(kUsualFields), std::end(kUsualFields));
    EventLayout layout = LayoutOf(eventFields);
    // A style name given twice maps to the alignment of its last Style line.
    std::unordered_map<std::string_view, std::int8_t> styleAlignment;
    for (const AssStyle& style : ReadAssStyles(utf8))
        styleAlignment[style.name] = style.alignment;
    enum class Section { None, Events, Styles, Other } section = Section::None;
    bool sawEvents = false, sawFormat = false, badFormat = false;
    std::size_t unreadable = 0;

    // A file that lost its [Events] header still has its events: read them wherever they are.
    const bool hasEventsSection = utf8.find("[Events]") != std::string_view::npos ||
                                  utf8.find("[events]") != std::string_view::npos;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t eol = LineEndAt(utf8, pos);
        const std::string_view line = utf8.substr(pos, eol - pos);
        pos = eol + LineEndLength(utf8, eol);
        const std::string_view trimmed = TrimAssSpaces(line);
        // Any bracketed line switches the section, matched without regard to case; a header other
        // than [Events] and the two style headers counts as Other.
        if (!trimmed.empty() && trimmed.front() == '[') {
            const bool events = StartsWithNoCase(trimmed, "[Events]");
            const bool v4plus = StartsWithNoCase(trimmed, "[V4+ Styles]");
            const bool v4 = StartsWithNoCase(trimmed, "[V4 Styles]");
            section = events ? Section::Events : (v4plus || v4) ? Section::Styles : Section::Other;
            sawEvents = sawEvents || events;
            continue;
        }
        if (section == Section::Styles)
            continue;  // read above
        // Lines of other sections are skipped only when an [Events] header exists somewhere;
        // without one, Dialogue lines are read wherever they stand.
        if (section == Section::Other && hasEventsSection)
            continue;
        // A Format line is honoured only inside [Events]. One without Start, End and Text last
        // leaves the layout in force and is only noted.
        if (StartsWithNoCase(trimmed, "Format:") && section == Section::Events) {
            const std::vector<std::string_view> names = AssFieldNames(trimmed.substr(7));
            if (const EventLayout candidate = LayoutOf(names); candidate.usable) {
                eventFields = names;
                layout = candidate;
                sawFormat = true;
            } else {
                badFormat = true;
            }
            continue;
        }
        // A karaoke effect is made from Comment lines timed by syllable: they are the song's own
        // lines, kept aside for the conversions that want the words without the effect.
        const bool dialogue = StartsWithNoCase(trimmed, "Dialogue:");
        if (!dialogue && !StartsWithNoCase(trimmed, "Comment:"))
            continue;
        // The body is cut from the untrimmed line so the Text field keeps its trailing spaces: the
        // leading spaces plus 9 bytes for "Dialogue:" or 8 for "Comment:", so "  Dialogue: 0,..."
        // gives 11.
        const std::size_t bodyAt =
            static_cast<std::size_t>(trimmed.data() - line.data()) + (dialogue ? 9 : 8);
        const std::vector<std::string_view> fields =
            SplitAssFields(line.substr(bodyAt), layout.count);
        // A line with too few commas yields fewer fields than the layout, and then neither time is
        // read.
        const auto start =
            fields.size() == layout.count ? ParseClockTime(fields[layout.start]) : std::nullopt;
        const auto end =
            fields.size() == layout.count ? ParseClockTime(fields[layout.end]) : std::nullopt;
        // Only Dialogue lines count as unreadable (the bool adds 1); a broken Comment line is
        // passed over without a note.
        if (!start || !end) {
            unreadable += dialogue;
            continue;
        }
        SubtitleCue cue;
        cue.startMs = *start;
        cue.endMs = *end;
        cue.text = fields.back();
        cue.sourceLine = line;
        if (layout.hasStyle)
            cue.style = TrimAssSpaces(fields[layout.style]);
        if (layout.hasLayer)
            cue.layer = LayerValue(fields[layout.layer]);
        // A mark in the text wins; the style's alignment is taken only when the text sets none,
        // and a style not found leaves 0.
        cue.alignment = AssAlignmentInText(cue.text);
        if (cue.alignment == 0)
            if (const auto found = styleAlignment.find(cue.style); found != styleAlignment.end())
                cue.alignment = found->second;
        // A Comment line is kept only as a karaoke line, and only when its text holds "\k" and it
        // lasts longer than zero; any other comment stays only in the source.
        if (dialogue)
            document.cues.push_back(cue);
        else if (cue.text.find("\\k") != std::string_view::npos && cue.endMs > cue.startMs)
            document.karaokeLines.push_back(cue);
    }

    // The field names in force at the end, the last usable Format's or the usual ones, go with the
    // document.
    document.assFields = std::move(eventFields);
    if (!sawEvents)
        document.notes.emplace_back("no [Events] section");
    else if (badFormat)
        document.notes.emplace_back("a Format line without Start, End and Text last");
    // Cues read without any usable Format line were read by the usual order; the note says so.
    if (!sawFormat && !document.cues.empty())
        document.notes.emplace_back("no usable Format line: the usual field order taken");
    if (unreadable > 0)
        document.notes.push_back(std::to_string(unreadable) + " events not readable");
    return document;
}

}  // namespace varneth::pack
