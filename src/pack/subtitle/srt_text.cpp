// WebVTT and SRT cue text made fit for an SRT file: one line per line, no blank line inside.
#include "pack/subtitle/srt_text.h"

#include <vector>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/character_references.h"
#include "pack/subtitle/subtitle_clock.h"

namespace varneth::pack {
namespace {

// Appends the lines of `text` that hold something, joined by '\n'.
void AppendLines(std::string& out, std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t eol = LineEndAt(text, pos);
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + LineEndLength(text, eol);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        if (!out.empty())
            out.push_back('\n');
        out.append(line);
    }
}

bool KeptVttTag(std::string_view tag) {
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing)
        tag.remove_prefix(1);
    const std::string_view name = tag.substr(0, tag.find_first_of(". \t"));
    return name == "i" || name == "b" || name == "u";
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An SRT tag that TV players draw: <i>, <b>, <u> and a <font> with a colour. The others (<s>,
// <font size>, made-up names) no player knows, and a TV shows them as text.
class SrtTags {
  public:
    // The tag's text, or nothing when it goes.
    std::string_view Keep(std::string_view whole, std::string_view inside) {
        const bool closing = inside.front() == '/';
        const std::string_view body = closing ? inside.substr(1) : inside;
        const std::string_view name = body.substr(0, body.find_first_of(" \t/"));
        if (name.size() == 1 && (name == "i" || name == "b" || name == "u" || name == "I" ||
                                 name == "B" || name == "U"))
            return whole;
        if (!EqualsFont(name))
            return {};
        if (closing) {
            if (fonts_.empty())
                return {};
            const bool kept = fonts_.back();
            fonts_.pop_back();
            return kept ? whole : std::string_view{};
        }
        const bool kept = ContainsNoCase(body, "color");
        fonts_.push_back(kept);
        return kept ? whole : std::string_view{};
    }

  private:
    static bool EqualsFont(std::string_view name) {
        return name.size() == 4 && ContainsNoCase(name, "font");
    }
    static bool ContainsNoCase(std::string_view text, std::string_view word) {
        for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
            std::size_t k = 0;
            while (k < word.size() && (text[i + k] | 0x20) == word[k])
                ++k;
            if (k == word.size())
                return true;
        }
        return false;
    }
    std::vector<bool> fonts_;  // open <font> tags, kept or not
};

// Whether anything shows once the tags are taken off: "<i></i>" is nothing to show.
bool ShowsSomething(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' && i + 1 < text.size() && (IsAsciiLetter(text[i + 1]) || text[i + 1] == '/')) {
            if (const std::size_t close = text.find('>', i); close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        if (c != ' ' && c != '\t' && c != '\n')
            return true;
    }
    return false;
}

// An ASS override block in SRT text, "{\pos(99,242)}": gone, but for a position at the top.
bool IsOverrideBlock(std::string_view block) {
    return block.size() >= 3 && block[1] == '\\';
}

}  // namespace

std::string CleanSrtText(std::string_view srtText) {
    std::string plain;
    plain.reserve(srtText.size());
    SrtTags tags;
    bool top = false;
    for (std::size_t i = 0; i < srtText.size(); ++i) {
        const char c = srtText[i];
        if (c == '{') {
            const std::size_t close = srtText.find('}', i);
            if (close != std::string_view::npos &&
                IsOverrideBlock(srtText.substr(i, close - i + 1))) {
                const std::int8_t at = AssAlignmentInText(srtText.substr(i, close - i + 1));
                top = top || at >= 7;
                i = close;
                continue;
            }
        }
        // A tag opens with a letter or "/": "a < b" is text.
        if (c == '<' && i + 1 < srtText.size() &&
            (IsAsciiLetter(srtText[i + 1]) || srtText[i + 1] == '/')) {
            const std::size_t close = srtText.find_first_of("<>\n", i + 1);
            if (close != std::string_view::npos && srtText[close] == '>') {
                const std::string_view whole = srtText.substr(i, close - i + 1);
                plain.append(tags.Keep(whole, whole.substr(1, whole.size() - 2)));
                i = close;
                continue;
            }
        }
        if (c == '&') {
            if (const std::size_t length = AppendReference(srtText.substr(i), plain)) {
                i += length - 1;
                continue;
            }
        }
        plain.push_back(c);
    }
    std::string out;
    AppendLines(out, plain);
    if (!ShowsSomething(out))
        return {};
    if (top)
        out.insert(0, "{\\an8}");
    return out;
}

std::string SrtTextToSrt(std::string_view srtText) {
    std::string out;
    AppendLines(out, srtText);
    return out;
}

std::string VttTextToSrt(std::string_view vttText) {
    std::string plain;
    plain.reserve(vttText.size());
    bool tagCanClose = true;  // false once a "<" found no ">": none can follow it either
    for (std::size_t i = 0; i < vttText.size(); ++i) {
        const char c = vttText[i];
        if (c == '<' && tagCanClose) {
            const std::size_t close = vttText.find('>', i);
            tagCanClose = close != std::string_view::npos;
            if (tagCanClose) {
                const std::string_view tag = vttText.substr(i + 1, close - i - 1);
                if (KeptVttTag(tag)) {
                    // "<i.loud>" is "<i>": SRT readers know no classes.
                    plain.push_back('<');
                    if (tag.front() == '/')
                        plain.push_back('/');
                    plain.push_back(tag[tag.front() == '/' ? 1 : 0]);
                    plain.push_back('>');
                }
                i = close;
                continue;
            }
        }
        if (c == '&') {
            if (const std::size_t length = AppendReference(vttText.substr(i), plain)) {
                i += length - 1;
                continue;
            }
        }
        plain.push_back(c);
    }
    std::string out;
    AppendLines(out, plain);
    return ShowsSomething(out) ? out : std::string();
}

}  // namespace varneth::pack
