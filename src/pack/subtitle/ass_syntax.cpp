/*
 * Small parsers over views of ASS text, holding no state. Alignment comes from two places,
 * override tags in an event's text and a style's Alignment field, and both go through SmallNumber
 * and, for SSA's numbering, FromLegacy, so each yields a keypad number 1-9 or 0 for none.
 * SplitAssFields cuts events and style lines on commas; the style-name tests split a name into
 * words of letters and match them without regard to case.
 */
#include "pack/subtitle/ass_syntax.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsLetter(char c) {
    return IsUpper(c) || (c >= 'a' && c <= 'z');
}

// One or two digits only, else -1, so "\an10" or "\an5x" set no mark. Callers trim first.
int SmallNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 2)
        return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// SSA counts 1-3 along the bottom, +4 for the top and +8 for the middle.
std::int8_t FromLegacy(int value) {
    // Traced: 2 stays 2 (bottom centre), 6 becomes 8 (top centre), 10 becomes 5 (middle centre).
    // 4, 8, 12 and the -1 of SmallNumber give 0, which callers read as no alignment.
    if (value >= 1 && value <= 3)
        return static_cast<std::int8_t>(value);
    if (value >= 5 && value <= 7)
        return static_cast<std::int8_t>(value + 2);
    if (value >= 9 && value <= 11)
        return static_cast<std::int8_t>(value - 5);
    return 0;
}

}  // namespace

// At most six digits are read, so the value stays below 1,000,000 and cannot overflow: "12ab"
// gives 12, "1234567" gives 123456, "-5" gives -5, and "-" or "x" give nullopt.
std::optional<std::int32_t> AssInteger(std::string_view text) {
    text = TrimAssSpaces(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::int32_t value = 0;
    for (char c : text.substr(0, 6)) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// For count 3, "a,b,c,d" gives a, b and "c,d", but "a,b" gives only a, since the last field is
// added only after count - 1 commas were found. Count 0 gives nothing, count 1 the whole body;
// fields are not trimmed.
std::vector<std::string_view> SplitAssFields(std::string_view body, std::size_t count) {
    std::vector<std::string_view> fields;
    fields.reserve(count);
    while (count > 1 && fields.size() + 1 < count) {
        const std::size_t comma = body.find(',');
        if (comma == std::string_view::npos)
            break;
        fields.push_back(body.substr(0, comma));
        body.remove_prefix(comma + 1);
    }
    if (fields.size() + 1 == count)
        fields.push_back(body);
    return fields;
}

// Each {…} block is cut into tags, each running from a backslash to the next backslash or "(". The
// first mark found is returned, and a "{" with no "}" after it ends the scan with 0. A tag such as
// "\alpha" starts with a but its rest is no number, so FromLegacy gives 0 and the scan goes on.
std::int8_t AssAlignmentInText(std::string_view text) {
    std::size_t pos = 0;
    while ((pos = text.find('{', pos)) != std::string_view::npos) {
        const std::size_t close = text.find('}', pos);
        if (close == std::string_view::npos)
            return 0;
        std::string_view block = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        std::size_t slash;
        while ((slash = block.find('\\')) != std::string_view::npos) {
            block.remove_prefix(slash + 1);
            const std::size_t next = block.find_first_of("\\(");
            const std::string_view tag = block.substr(0, next);
            if (tag.size() >= 2 && tag[0] == 'a' && tag[1] == 'n') {
                const int value = SmallNumber(TrimAssSpaces(tag.substr(2)));
                if (value >= 1 && value <= 9)
                    return static_cast<std::int8_t>(value);
            } else if (tag.size() >= 2 && tag[0] == 'a') {
                if (const std::int8_t value = FromLegacy(SmallNumber(TrimAssSpaces(tag.substr(1)))))
                    return value;
            }
        }
    }
    return 0;
}

// For ASS any value outside 1-9, such as 10, gives 0.
std::int8_t AssAlignmentValue(std::string_view field, bool legacy) {
    const int value = SmallNumber(TrimAssSpaces(field));
    if (legacy)
        return FromLegacy(value);
    return value >= 1 && value <= 9 ? static_cast<std::int8_t>(value) : 0;
}

// Words end at any non-letter, so "OP1" gives the word OP. An all-capital word of up to four
// letters that starts with OP or ED counts ("EDJP"); a longer one counts only as a listed word
// such as "opening".
bool StyleNameSaysSong(std::string_view name) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && IsLetter(name[i]))
            continue;
        const std::string_view word = name.substr(start, i - start);
        start = i + 1;
        const std::string_view head = word.substr(0, 2);
        const bool upperTail =
            std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if ((head == "OP" || head == "ED") && upperTail && word.size() <= 4)
            return true;
        for (std::string_view song : {"op", "ed", "song", "lyric", "lyrics", "insert", "kara",
                                      "karaoke", "opening", "ending"})
            if (EqualsAsciiNoCase(word, song))
                return true;
    }
    return false;
}

bool StyleNameSaysEnglish(std::string_view name) {
    // Words break at anything not a letter and where a lower-case letter meets an upper-case one.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const bool end = i == name.size() || !IsLetter(name[i]) ||
                         (i > start && IsUpper(name[i]) && !IsUpper(name[i - 1]));
        if (!end)
            continue;
        const std::string_view word = name.substr(start, i - start);
        if (EqualsAsciiNoCase(word, "eng") || EqualsAsciiNoCase(word, "en") ||
            EqualsAsciiNoCase(word, "english"))
            return true;
        // After a case change the next word starts at that capital; after a non-letter it starts
        // past it. "SubEN" gives Sub and EN, while "ENG" stays one word because a run of capitals
        // is not broken.
        start = i < name.size() && IsLetter(name[i]) ? i : i + 1;
    }
    return false;
}

}  // namespace varneth::pack
