// WebVTT and SRT cue text made fit for an SRT file: one line per line, no blank line inside.
#include <array>

#include "pack/subtitle/srt_text.h"
#include "pack/subtitle/subtitle_clock.h"

namespace varneth::pack {
namespace {

struct Reference {
    std::string_view name;
    std::string_view text;
};

constexpr std::array<Reference, 6> kReferences{{
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&nbsp;", "\xC2\xA0"},
    {"&lrm;", "\xE2\x80\x8E"},
    {"&rlm;", "\xE2\x80\x8F"},
}};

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

}  // namespace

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
            bool replaced = false;
            for (const Reference& reference : kReferences) {
                if (vttText.substr(i, reference.name.size()) == reference.name) {
                    plain.append(reference.text);
                    i += reference.name.size() - 1;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        plain.push_back(c);
    }
    std::string out;
    AppendLines(out, plain);
    return out;
}

}  // namespace varneth::pack
