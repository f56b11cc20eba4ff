#include "pack/episodes/episode_brackets.h"

#include <array>
#include <utility>

#include "pack/episodes/episode_scan.h"

namespace varneth::pack::episode_brackets {
namespace {

using namespace episode_scan;

// Full-width parentheses are narrowed by the cleaning; corner brackets are as fansubs write them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kBrackets{
    {{"[", "]"}, {"(", ")"}, {"{", "}"}, {"【", "】"}, {"「", "」"}, {"『", "』"}}};

bool CloseAt(std::string_view s, std::size_t i) {
    if (i >= s.size() || !IsAnyOf(s[i], "])}\xE3"))
        return false;
    for (const auto& [open, close] : kBrackets)
        if (HasAt(s, i, close))
            return true;
    return false;
}

// Words that make Han text beside a number more than a note or a title: a number word of its own
// (集, 话, 季 ...: "全12集", "第二季"), a preview of the next episode, an anniversary ("10 周年").
constexpr std::array<std::string_view, 16> kNotATitle{"集",   "话",   "話",   "回",   "季", "期",
                                                      "预告", "預告", "周年", "週年", "【", "】",
                                                      "「",   "」",   "『",   "』"};

// Han words and nothing that could be read as a number or a bracket of its own. ASCII letters are
// allowed in a note ("tv未放送"), not in a title: "[01 sp]" must not become episode 1.
bool HanWords(std::string_view text, bool asciiLetters) {
    bool han = false;
    for (const char c : text) {
        if (IsDigit(c) || IsAnyOf(c, "[](){}#") || (!asciiLetters && IsAlpha(c)))
            return false;
        han = han || static_cast<unsigned char>(c) >= 0x80;
    }
    if (!han)
        return false;
    for (const std::string_view word : kNotATitle)
        if (text.find(word) != text.npos)
            return false;
    return true;
}

}  // namespace

std::string_view CloseOf(std::string_view s, std::size_t i, std::size_t& openLength) {
    // Every name's every byte is asked: most are no bracket's first byte.
    if (i >= s.size() || !IsAnyOf(s[i], "[({\xE3"))
        return {};
    for (const auto& [open, close] : kBrackets) {
        if (HasAt(s, i, open)) {
            openLength = open.size();
            return close;
        }
    }
    return {};
}

std::size_t AfterEndMark(std::string_view s, std::size_t i) {
    std::size_t j = i;
    if (At(s, j) == '-')
        ++j;
    else
        while (At(s, j) == ' ')
            ++j;
    constexpr std::array<std::string_view, 6> kMarks{"end", "fin", "(end)", "(fin)", "完", "(完)"};
    for (const std::string_view mark : kMarks)
        if (HasAt(s, j, mark) && !IsAlpha(At(s, j + mark.size())))
            return j + mark.size();
    return i;
}

std::size_t AfterEpisodeNumber(std::string_view s, std::size_t i, std::string_view close,
                               bool title) {
    if (const std::size_t end = AfterEndMark(s, i); end != i)
        return end;
    // A revised release or one put out early: the episode is the same.
    if ((HasAt(s, i, "rev") || HasAt(s, i, "pre")) && !IsAlpha(At(s, i + 3)))
        return i + 3;
    std::size_t j = i;
    while (At(s, j) == ' ')
        ++j;
    // "03v2" lost its version with the noise; "03 v2" keeps it until here.
    if (j > i && At(s, j) == 'v' && IsDigit(At(s, j + 1)) && !IsAlnum(At(s, j + 2)))
        return j + 2;
    if (At(s, j) == '(') {
        const std::size_t shut = s.find(')', j);
        if (shut != s.npos && HanWords(s.substr(j + 1, shut - j - 1), true))
            return shut + 1;
        return i;
    }
    if (title && j > i) {
        const std::size_t shut = s.find(close, j);
        std::size_t last = shut;
        while (last != s.npos && last > j && s[last - 1] == ' ')
            --last;
        if (shut != s.npos && HanWords(s.substr(j, last - j), false))
            return last;
    }
    return i;
}

bool InNote(std::string_view s, std::size_t start, std::size_t end) {
    // Inside a bracket: an opener comes before `start` with no close between.
    bool inside = false;
    for (std::size_t k = start; k-- > 0;) {
        const char c = s[k];
        if (c != '\xE3' && !IsAnyOf(c, "[({])}"))
            continue;
        std::size_t openLength = 0;
        if (!CloseOf(s, k, openLength).empty()) {
            inside = true;
            break;
        }
        if (CloseAt(s, k))
            break;
    }
    if (!inside)
        return false;
    std::size_t j = AfterEndMark(s, end);
    while (At(s, j) == ' ')
        ++j;
    return j < s.size() && !CloseAt(s, j);
}

}  // namespace varneth::pack::episode_brackets
