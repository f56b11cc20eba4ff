// The language guess behind a subtitle's tag: its name first, where the name says it (fansub
// packs name their files "简体", "cht", "chs&eng"), then the lines of its text.
#include "pack/encoding/language_guess.h"

#include <array>
#include <optional>
#include <string>
#include <vector>
#include "text/ascii.h"

#include "pack/encoding/line_language.h"
#include "pack/encoding/script_conversion.h"

namespace varneth::pack {
namespace {

struct LanguageHint {
    std::optional<Script> script;  // Simplified or Traditional
    bool chinese = false;
    bool english = false;

    [[nodiscard]] bool any() const { return script || chinese || english; }
};

struct Keyword {
    std::string_view text;
    std::optional<Script> script;
    bool chinese;
    bool english;
};

constexpr std::optional<Script> kS = Script::Simplified;
constexpr std::optional<Script> kT = Script::Traditional;
constexpr std::optional<Script> kAny = std::nullopt;

// Found anywhere in the name.
constexpr std::array<Keyword, 18> kChineseKeywords{{
    {"简体", kS, true, false},
    {"簡體", kS, true, false},
    {"简中", kS, true, false},
    {"简英", kS, true, true},
    {"繁体", kT, true, false},
    {"繁體", kT, true, false},
    {"繁中", kT, true, false},
    {"正體", kT, true, false},
    {"繁英", kT, true, true},
    {"双语", kAny, true, true},
    {"雙語", kAny, true, true},
    {"中英", kAny, true, true},
    {"英中", kAny, true, true},
    {"中文", kAny, true, false},
    {"国语", kAny, true, false},
    {"英文", kAny, false, true},
    {"英语", kAny, false, true},
    {"英語", kAny, false, true},
}};

// Whole words of ASCII letters and digits, compared in lower case.
constexpr std::array<Keyword, 22> kLatinWords{{
    {"chs", kS, true, false},       {"sc", kS, true, false},         {"gb", kS, true, false},
    {"hans", kS, true, false},      {"cn", kS, true, false},         {"cht", kT, true, false},
    {"tc", kT, true, false},        {"big5", kT, true, false},       {"hant", kT, true, false},
    {"tw", kT, true, false},        {"hk", kT, true, false},         {"chseng", kS, true, true},
    {"chteng", kT, true, true},     {"zh", kAny, true, false},       {"chi", kAny, true, false},
    {"chinese", kAny, true, false}, {"eng", kAny, false, true},      {"en", kAny, false, true},
    {"english", kAny, false, true}, {"bilingual", kAny, true, true}, {"zho", kAny, true, false},
    {"chn", kAny, true, false},
}};

void Add(LanguageHint& hint, const Keyword& keyword) {
    if (keyword.script)
        hint.script =
            hint.script && *hint.script != *keyword.script ? Script::Mixed : *keyword.script;
    hint.chinese = hint.chinese || keyword.chinese;
    hint.english = hint.english || keyword.english;
}

LanguageHint HintFromName(std::string_view name) {
    LanguageHint hint;
    for (const Keyword& keyword : kChineseKeywords)
        if (name.find(keyword.text) != std::string_view::npos)
            Add(hint, keyword);
    std::string word;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : ' ';
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            word.push_back(text::AsciiLower(c));
            continue;
        }
        for (const Keyword& keyword : kLatinWords)
            if (word == keyword.text)
                Add(hint, keyword);
        word.clear();
    }
    return hint;
}

// The file's own name speaks first; its folders only when it says nothing.
LanguageHint HintFromPath(std::string_view entryName) {
    const std::size_t slash = entryName.find_last_of("/\\");
    std::string_view file =
        slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0)
        file = file.substr(0, dot);
    LanguageHint hint = HintFromName(file);
    if (!hint.any() && slash != std::string_view::npos)
        hint = HintFromName(entryName.substr(0, slash));
    return hint;
}

struct LineCounts {
    std::size_t chinese = 0;  // lines with a CJK ideograph
    std::size_t english = 0;  // lines with Latin letters and no ideograph
};

// Markup that is not the spoken text: ASS overrides {...} and SMI/SRT tags <...>.
std::string WithoutMarkup(std::string_view line) {
    std::string text;
    char closing = 0;
    for (char c : line) {
        if (closing != 0) {
            closing = c == closing ? 0 : closing;
        } else if (c == '{' || c == '<') {
            closing = c == '{' ? '}' : '>';
        } else {
            text.push_back(c);
        }
    }
    return text;
}

void CountSpokenLine(std::string_view line, LineCounts& counts) {
    const std::string text = WithoutMarkup(line);
    // An ASS line breaks with "\N": bilingual files put both languages in one event.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\\N", start);
        if (end == std::string::npos)
            end = text.size();
        const LineLanguage language =
            SpokenLineLanguage(std::string_view(text).substr(start, end - start));
        // The tags know no Japanese yet: a Japanese line counts with the Chinese ones, as kanji
        // always made it count.
        counts.chinese += language == LineLanguage::Chinese || language == LineLanguage::Japanese;
        counts.english += language == LineLanguage::English;
        start = end + 2;
    }
}

LineCounts CountLines(std::string_view text) {
    LineCounts counts;
    const bool ass = text.find("[Events]") != std::string_view::npos;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (ass) {
            if (line.substr(0, 9) != "Dialogue:")
                continue;
            std::size_t comma = 0;
            for (int field = 0; field < 9 && comma != std::string_view::npos; ++field)
                comma = line.find(',', comma + (field > 0 ? 1 : 0));
            if (comma == std::string_view::npos)
                continue;
            line = line.substr(comma + 1);
        } else if (line.find("-->") != std::string_view::npos || line.substr(0, 6) == "WEBVTT") {
            continue;  // timing lines name no language
        }
        CountSpokenLine(line, counts);
    }
    return counts;
}

LanguageTag TagFor(bool chinese, bool english, Script script) {
    if (!chinese)
        return english ? LanguageTag::Eng : LanguageTag::Unknown;
    // Chinese of no clear script is taken as simplified, what most of the site's subtitles are.
    const bool traditional = script == Script::Traditional;
    if (english)
        return traditional ? LanguageTag::ChtEng : LanguageTag::ChsEng;
    return traditional ? LanguageTag::Cht : LanguageTag::Chs;
}

}  // namespace

LineLanguage SpokenLineLanguage(std::string_view line) {
    std::size_t han = 0, letters = 0, kana = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        han += c >= 0xE3 && c <= 0xE9;
        letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Hiragana and katakana, U+3041..U+30FF but for the middle dot and the prolonged sound
        // mark that Chinese text borrows (E3 83 BB, E3 83 BC); half-width katakana, U+FF66..U+FF9D.
        if (c == 0xE3 && i + 2 < line.size()) {
            const auto b1 = static_cast<unsigned char>(line[i + 1]);
            const auto b2 = static_cast<unsigned char>(line[i + 2]);
            kana += (b1 == 0x81 && b2 >= 0x81) || b1 == 0x82 || (b1 == 0x83 && b2 <= 0xBA);
        } else if (c == 0xEF && i + 2 < line.size()) {
            const auto b1 = static_cast<unsigned char>(line[i + 1]);
            const auto b2 = static_cast<unsigned char>(line[i + 2]);
            kana += (b1 == 0xBD && b2 >= 0xA6) || (b1 == 0xBE && b2 <= 0x9D);
        }
    }
    if (kana > 0)
        return LineLanguage::Japanese;
    // "OK" or "TV" in a Chinese file is no English line; "What?" is.
    if (han > 0)
        return LineLanguage::Chinese;
    return letters >= 4 ? LineLanguage::English : LineLanguage::Other;
}

bool LongVowelMarkAfterHan(std::string_view line) {
    // UTF-8: a CJK ideograph U+4E00..U+9FFF leads with E4..E9; "ー" is E3 83 BC.
    const auto hanAt = [&](std::size_t i) {
        return i < line.size() && static_cast<unsigned char>(line[i]) >= 0xE4 &&
               static_cast<unsigned char>(line[i]) <= 0xE9;
    };
    const auto markAt = [&](std::size_t i) { return line.substr(i, 3) == "\xE3\x83\xBC"; };
    for (std::size_t i = 3; i + 3 <= line.size(); ++i) {
        // A mark that a Han character or another mark follows is a dash or a misread "一".
        if (markAt(i) && hanAt(i - 3) && !hanAt(i + 3) && !markAt(i + 3))
            return SpokenLineLanguage(line) == LineLanguage::Chinese;
    }
    return false;
}

std::string_view TagText(LanguageTag tag) {
    switch (tag) {
        case LanguageTag::Chs:
            return "chs";
        case LanguageTag::Cht:
            return "cht";
        case LanguageTag::ChsEng:
            return "chs.eng";
        case LanguageTag::ChtEng:
            return "cht.eng";
        case LanguageTag::Eng:
            return "eng";
        case LanguageTag::Jpn:
            return "jpn";
        case LanguageTag::Unknown:
            return {};
    }
    return {};
}

LanguageTag LanguageFromName(std::string_view entryName) {
    const LanguageHint hint = HintFromPath(entryName);
    const bool namesScript = hint.script && *hint.script != Script::Mixed;
    // "chs", "繁体", "eng" decide; "中文", "zh" or "双语" leave the script to the text.
    if (hint.chinese && !namesScript)
        return LanguageTag::Unknown;
    return TagFor(hint.chinese, hint.english, namesScript ? *hint.script : Script::None);
}

LanguageTag GuessLanguage(std::string_view entryName, std::string_view utf8Text) {
    if (const LanguageTag byName = LanguageFromName(entryName); byName != LanguageTag::Unknown)
        return byName;
    const LineCounts lines = CountLines(utf8Text);
    // A Chinese subtitle quotes English now and then (signs, songs, names); a bilingual one has
    // an English line for nearly every Chinese one. A third tells them apart with room to spare.
    // An English subtitle may carry a Chinese title or credit: under a tenth is still English.
    bool chinese = lines.chinese > 0 && lines.chinese * 10 > lines.english;
    bool english = lines.english > 0 && lines.english * 3 >= lines.chinese;
    // What the name said without a script: "双语" is bilingual whatever the lines; a lone
    // "中文" or "chi" (a word in many titles) counts only when the text says nothing.
    const LanguageHint hint = HintFromPath(entryName);
    if (hint.chinese && hint.english) {
        chinese = english = true;
    } else if (hint.chinese && !chinese && !english) {
        chinese = true;
    }
    return TagFor(chinese, english, chinese ? DetectScript(utf8Text) : Script::None);
}

}  // namespace varneth::pack
