#include "pack/fonts/drawn_text.h"

#include <optional>

#include "pack/subtitle/ass_syntax.h"
#include "text/ascii.h"
#include "text/utf8_sequence.h"

namespace varneth::pack {
namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Controls, and the byte-order mark an edited line may carry, draw nothing.
bool IsDrawnCharacter(char32_t c) {
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFEFF;
}

struct DrawingState {
    const AssStyle* style = nullptr;  // the line's, or the one "\r" last returned to
    DrawnFont font;
    bool drawing = false;  // "\p1" and up: the text is drawing commands
};

// One override block's tags, in order, applied to `state`. A tag runs to the next backslash;
// inside "\t(...)" also to its closing parenthesis, so "\t(\fnX)" names "X".
void ApplyOverrides(std::string_view block, const AssStyle* lineStyle, const StyleBook& styles,
                    DrawingState& state) {
    const AssStyle*& base = state.style;
    int depth = 0;
    for (std::size_t i = 0; i < block.size();) {
        const char c = block[i];
        if (c != '\\') {
            depth += c == '(';
            depth -= c == ')' && depth > 0;
            ++i;
            continue;
        }
        const std::string_view rest = block.substr(i + 1);
        const bool named = rest.starts_with("fn") || rest.starts_with('r');
        // A font or style name may hold brackets; every other tag ends at one.
        const std::string_view stops = named ? (depth > 0 ? "\\)" : "\\") : "\\()";
        const std::string_view tag = rest.substr(0, rest.find_first_of(stops));
        i += 1 + tag.size();
        if (tag.starts_with("fn")) {
            const std::string_view name = TrimAssSpaces(tag.substr(2));
            state.font.family = name.empty() && base ? base->fontName : name;
        } else if (tag.starts_with('r')) {
            base = styles.Find(TrimAssSpaces(tag.substr(1)));
            if (!base)
                base = lineStyle;
            state.font = base ? StyleFont(*base) : DrawnFont{};
            state.drawing = false;
        } else if (!tag.empty() && (tag.size() == 1 || !IsLetter(tag[1]))) {
            // No number means "back to the style" for "\b" and "\i".
            const std::optional<int> value = AssInteger(tag.substr(1));
            if (tag[0] == 'b')
                state.font.bold = value ? IsBoldValue(*value) : base && IsBoldValue(base->bold);
            else if (tag[0] == 'i')
                state.font.italic = value ? *value != 0 : base && base->italic != 0;
            else if (tag[0] == 'p')
                state.drawing = value.value_or(0) > 0;
        }
    }
}

}  // namespace

StyleBook::StyleBook(std::vector<AssStyle> styles) : styles_(std::move(styles)) {
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        byName_[styles_[i].name] = i;
        byFoldedName_[text::AsciiLower(styles_[i].name)] = i;
    }
}

const AssStyle* StyleBook::Find(std::string_view name) const {
    while (!name.empty() && name.front() == '*')
        name.remove_prefix(1);
    if (const auto found = byName_.find(name); found != byName_.end())
        return &styles_[found->second];
    if (const auto found = byFoldedName_.find(text::AsciiLower(name)); found != byFoldedName_.end())
        return &styles_[found->second];
    return nullptr;
}

bool IsBoldValue(int value) {
    return value == 1 || value == -1 || value >= 600;
}

DrawnFont StyleFont(const AssStyle& style) {
    return {style.fontName, IsBoldValue(style.bold), style.italic != 0};
}

void WalkDrawnText(std::string_view text, const AssStyle* lineStyle, const StyleBook& styles,
                   const std::function<void(const DrawnFont&, char32_t)>& draw) {
    DrawingState state;
    state.style = lineStyle;
    if (lineStyle)
        state.font = StyleFont(*lineStyle);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            // An unclosed brace is shown as it stands.
            if (const std::size_t close = text.find('}', i); close != std::string_view::npos) {
                ApplyOverrides(text.substr(i + 1, close - i - 1), lineStyle, styles, state);
                i = close + 1;
                continue;
            }
        }
        if (text[i] == '\\' && i + 1 < text.size() &&
            (text[i + 1] == 'N' || text[i + 1] == 'n' || text[i + 1] == 'h')) {
            i += 2;
            continue;
        }
        char32_t c = 0;
        std::size_t consumed = 1;
        if (const std::size_t length = Utf8SequenceAt(bytes, text.size(), i, &c, &consumed))
            consumed = length;
        else
            c = 0xFFFD;
        i += consumed;
        if (!state.drawing && IsDrawnCharacter(c))
            draw(state.font, c);
    }
}

}  // namespace varneth::pack
