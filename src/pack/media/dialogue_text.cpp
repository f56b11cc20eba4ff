/*
 * Turns an ASS event's text into plain dialogue: override blocks in braces are removed, \N and \n
 * break lines, \h gives a space, and text drawn in vector drawing mode is dropped. Each line is
 * trimmed of spaces and blank lines are left out.
 */
#include "pack/media/dialogue_text.h"

#include <cstddef>

namespace varneth::pack::media {
namespace {

// A drawing switches on with \p followed by a scale above 0 and off with \p0.
void FollowDrawingMode(std::string_view tags, bool& drawing) {
    // Every \p in a block is followed in order, so the last one wins: "\p1\p0" ends drawing. A \p
    // not followed by a digit, as in \pos, changes nothing.
    for (std::size_t at = tags.find("\\p"); at != std::string_view::npos;
         at = tags.find("\\p", at + 2)) {
        const std::size_t digit = at + 2;
        if (digit < tags.size() && tags[digit] >= '0' && tags[digit] <= '9') {
            std::size_t end = digit;
            int scale = 0;
            // Digits stop being read once the scale reaches 1000, which keeps the int from
            // overflowing; the value is only tested for being above 0.
            while (end < tags.size() && tags[end] >= '0' && tags[end] <= '9' && scale < 1000) {
                scale = scale * 10 + (tags[end] - '0');
                ++end;
            }
            drawing = scale > 0;
        }
    }
}

void EndLine(std::string& out, std::string& line) {
    // Only spaces count as blank; a line of spaces adds nothing, and a break is written only
    // between kept lines, so "\N\Nhi" gives "hi".
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) {
        const std::size_t last = line.find_last_not_of(' ');
        if (!out.empty()) {
            out += '\n';
        }
        out.append(line, first, last - first + 1);
    }
    line.clear();
}

}  // namespace

std::string DialogueText(std::string_view assText) {
    std::string out;
    std::string line;
    bool drawing = false;
    for (std::size_t i = 0; i < assText.size(); ++i) {
        const char c = assText[i];
        if (c == '{') {
            const std::size_t close = assText.find('}', i + 1);
            // An unclosed brace is shown as it stands by renderers: keep it as text.
            if (close != std::string_view::npos) {
                FollowDrawingMode(assText.substr(i + 1, close - i - 1), drawing);
                i = close;
                continue;
            }
        }
        // \N and \h are handled before the drawing test, so \N still breaks lines while drawing,
        // whereas a raw newline inside drawing is dropped.
        if (c == '\\' && i + 1 < assText.size()) {
            const char next = assText[i + 1];
            if (next == 'N' || next == 'n') {
                EndLine(out, line);
                ++i;
                continue;
            }
            if (next == 'h') {
                if (!drawing) {
                    line += ' ';
                }
                ++i;
                continue;
            }
        }
        if (drawing) {
            continue;
        }
        if (c == '\n') {
            EndLine(out, line);
        } else if (c != '\r') {
            line += c;
        }
    }
    EndLine(out, line);
    return out;
}

DialogueEvent DialogueFromEvent(std::string_view event) {
    // Eight fields before the text; the text itself may hold commas.
    std::size_t start = 0;
    std::string_view style;
    // The style is the field at index 2. For "1,0,Default,,0,0,0,,Hi, there" the style is
    // "Default" and the text "Hi, there"; an event with fewer than eight commas gives the text
    // after its last comma, and an empty style when it has fewer than three.
    for (int field = 0; field < 8; ++field) {
        const std::size_t comma = event.find(',', start);
        if (comma == std::string_view::npos) {
            return {std::string(style), DialogueText(event.substr(start))};
        }
        if (field == 2) {
            style = event.substr(start, comma - start);
        }
        start = comma + 1;
    }
    return {std::string(style), DialogueText(event.substr(start))};
}

}  // namespace varneth::pack::media
