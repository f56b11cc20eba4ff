#include "pack/subtitle/bilingual_lines.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pack/subtitle/ass_syntax.h"

namespace varneth::pack {
namespace {

struct SplitLine {
    std::string markup;         // override blocks or tags, in order
    std::string plain;          // what is shown
    bool englishReset = false;  // ASS: a "\r" to a style that says English
};

// ASS: "{…}" blocks and "\h"; SRT and WebVTT: "<…>" tags. An unterminated opener is text.
SplitLine Split(std::string_view line, CueFormat format) {
    const bool ass = format == CueFormat::Ass;
    const char open = ass ? '{' : '<';
    const char close = ass ? '}' : '>';
    SplitLine split;
    bool canClose = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == open && canClose) {
            const std::size_t end = line.find(close, i);
            canClose = end != std::string_view::npos;
            if (canClose) {
                const std::string_view block = line.substr(i, end - i + 1);
                split.markup.append(block);
                if (ass)
                    for (std::size_t r = block.find("\\r"); r != std::string_view::npos;
                         r = block.find("\\r", r + 2)) {
                        const std::string_view rest = block.substr(r + 2);
                        split.englishReset =
                            split.englishReset ||
                            StyleNameSaysEnglish(rest.substr(0, rest.find_first_of("\\}")));
                    }
                i = end;
                continue;
            }
        }
        if (ass && line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'h') {
            split.plain.push_back(' ');
            ++i;
            continue;
        }
        split.plain.push_back(line[i]);
    }
    return split;
}

bool Shows(std::string_view plain) {
    return plain.find_first_not_of(" \t") != std::string_view::npos;
}

LineLanguage LanguageOf(const SplitLine& split, bool englishStyle) {
    return englishStyle || split.englishReset ? LineLanguage::English
                                              : SpokenLineLanguage(split.plain);
}

// A Japanese-Chinese fansub has about as many Japanese lines as Chinese ones; a Chinese file has
// Japanese only in its songs (a seventh of its lines or less in the fansub files we measured). A
// third lies between the two, so that a Chinese file keeps a Chinese line that borrows the mark.
// Read before any line is dropped, and only where a cue holds the long-vowel mark at all.
bool LargelyJapanese(const SubtitleDocument& document) {
    const bool ass = document.format == CueFormat::Ass;
    if (std::none_of(document.cues.begin(), document.cues.end(), [](const SubtitleCue& cue) {
            return !cue.dropped && cue.text.find("\xE3\x83\xBC") != std::string_view::npos;
        }))
        return false;
    std::size_t japanese = 0, chinese = 0;
    for (const SubtitleCue& cue : document.cues) {
        if (cue.dropped)
            continue;
        const bool englishStyle = ass && StyleNameSaysEnglish(cue.style);
        for (std::string_view line : CueLines(cue.text, document.format)) {
            const SplitLine split = Split(line, document.format);
            const LineLanguage language = LanguageOf(split, englishStyle);
            japanese += language == LineLanguage::Japanese;
            // The lines in question count for neither side.
            chinese += language == LineLanguage::Chinese && !LongVowelMarkAfterHan(split.plain);
        }
    }
    return japanese > 0 && japanese * 3 >= chinese;
}

}  // namespace

std::string_view LineChoiceName(LineChoice choice) {
    switch (choice) {
        case LineChoice::Both:
            return "both";
        case LineChoice::Chinese:
            return "chinese";
        case LineChoice::English:
            return "english";
        case LineChoice::Japanese:
            return "japanese";
    }
    return "both";
}

bool ParseLineChoice(std::string_view name, LineChoice& out) {
    for (LineChoice choice :
         {LineChoice::Both, LineChoice::Chinese, LineChoice::English, LineChoice::Japanese})
        if (EqualsAsciiNoCase(name, LineChoiceName(choice))) {
            out = choice;
            return true;
        }
    return false;
}

LineLanguage CueLineLanguage(std::string_view line, CueFormat format, bool englishStyle) {
    const SplitLine split = Split(line, format);
    if (englishStyle || split.englishReset)
        return LineLanguage::English;
    return SpokenLineLanguage(split.plain);
}

void KeepLanguage(SubtitleDocument& document, LineChoice choice) {
    if (choice == LineChoice::Both)
        return;
    const LineLanguage wanted = choice == LineChoice::Chinese   ? LineLanguage::Chinese
                                : choice == LineChoice::English ? LineLanguage::English
                                                                : LineLanguage::Japanese;
    const bool ass = document.format == CueFormat::Ass;
    const bool largelyJapanese = LargelyJapanese(document);
    for (SubtitleCue& cue : document.cues) {
        if (cue.dropped)
            continue;
        const bool englishStyle = ass && StyleNameSaysEnglish(cue.style);
        const std::vector<std::string_view> lines = CueLines(cue.text, document.format);
        std::string kept;
        std::string carried;  // markup of dropped lines, for the next kept line
        bool shows = false, changed = false, first = true;
        for (std::string_view line : lines) {
            const SplitLine split = Split(line, document.format);
            LineLanguage language = LanguageOf(split, englishStyle);
            // "私ー" among Japanese lines is Japanese.
            if (language == LineLanguage::Chinese && largelyJapanese &&
                LongVowelMarkAfterHan(split.plain))
                language = LineLanguage::Japanese;
            if (language != wanted && language != LineLanguage::Other) {
                carried.append(split.markup);
                changed = true;
                continue;
            }
            if (!first)
                kept.append(ass ? "\\N" : "\n");
            first = false;
            kept.append(carried).append(line);
            carried.clear();
            shows = shows || Shows(split.plain);
        }
        if (!changed)
            continue;
        if (!shows) {
            cue.dropped = true;
            continue;
        }
        kept.append(carried);  // closing tags of a dropped last line
        cue.text = document.Own(std::move(kept));
        cue.textEdited = true;
    }
}

}  // namespace varneth::pack
