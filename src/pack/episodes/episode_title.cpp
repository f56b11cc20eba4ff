#include "pack/episodes/episode_title.h"

#include <algorithm>
#include <vector>

#include "pack/episodes/episode_scan.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

// The words of a name: runs of ASCII letters and digits and of other characters' bytes, after
// the bracketed groups in front.
std::vector<std::string_view> Words(std::string_view s) {
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        const char open = At(s, i);
        const std::size_t close = open == '[' ? s.find(']', i) : s.npos;
        if (close == s.npos)
            break;
        i = close + 1;
    }
    std::vector<std::string_view> words;
    const auto inWord = [](char c) { return IsAlnum(c) || static_cast<unsigned char>(c) >= 0x80; };
    while (i < s.size()) {
        if (!inWord(s[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && inWord(s[end]))
            ++end;
        words.push_back(s.substr(i, end - i));
        i = end;
    }
    return words;
}

bool AllDigits(std::string_view word) {
    for (const char c : word)
        if (!IsDigit(c))
            return false;
    return !word.empty();
}

// "s2", "s21": a season standing between the title and the number.
bool IsSeasonWord(std::string_view word) {
    return word.size() >= 2 && word.size() <= 3 && word[0] == 's' && AllDigits(word.substr(1));
}

}  // namespace

std::string TitleOfVideo(std::string_view cleaned) {
    std::string title;
    for (const std::string_view word : Words(cleaned)) {
        // The title ends where the episode begins: a number, "s02e01", "e01", "ep01", "1x01".
        const std::size_t letters = word.find_first_of("0123456789");
        if (AllDigits(word) || (letters != word.npos && letters > 0 && letters <= 2 &&
                                word.find_first_not_of("sep") >= letters))
            return title;
        if (letters != word.npos && word.find('x') != word.npos && IsDigit(word.front()))
            return title;
        if (!title.empty())
            title += ' ';
        title += word;
    }
    return title;
}

std::optional<int> EpisodeAfterTitle(std::string_view cleaned,
                                     const std::set<std::string>& titles) {
    const std::vector<std::string_view> words = Words(cleaned);
    std::optional<int> found;
    std::string prefix;
    std::string beforeSeason;  // the prefix without a season word at its end ("Title S21 999")
    for (std::size_t k = 0; k < words.size(); ++k) {
        const bool titled = titles.count(prefix) != 0 || (k > 1 && IsSeasonWord(words[k - 1]) &&
                                                          titles.count(beforeSeason) != 0);
        // No other number may follow: "Something 1 x 2" and "Show 2 10" say nothing for sure.
        if (k > 0 && AllDigits(words[k]) && words[k].size() <= 5 && titled &&
            std::none_of(words.begin() + std::ptrdiff_t(k) + 1, words.end(), AllDigits)) {
            int value = 0;
            for (const char c : words[k])
                value = value * 10 + (c - '0');
            if (found && *found != value)
                return std::nullopt;
            found = value;
        }
        beforeSeason = prefix;
        if (!prefix.empty())
            prefix += ' ';
        prefix += words[k];
    }
    return found;
}

}  // namespace varneth::pack
