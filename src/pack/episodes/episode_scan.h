#pragma once
// The few byte tests that reading episodes from names is built on, and what may follow a number
// (a half, a range). Names are scanned by hand over
// UTF-8 rather than with the project's matcher, which works on UTF-16 and code-page text: every
// form here is a short ASCII shape or a fixed Han word, and a byte of a multi-byte character is
// never an ASCII letter or digit, so a Han character simply counts as a separator.
#include <cstddef>
#include <optional>
#include <string_view>

namespace varneth::pack::episode_scan {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsAlnum(char c) {
    return IsDigit(c) || IsAlpha(c);
}

// The byte at `i`, or 0 past either end.
inline char At(std::string_view s, std::size_t i) {
    return i < s.size() ? s[i] : '\0';
}

// True when nothing alphanumeric touches position `i` from the left.
inline bool FreeBefore(std::string_view s, std::size_t i) {
    return i == 0 || !IsAlnum(s[i - 1]);
}

// `word` is never empty; its first byte is checked before the rest, as most places differ there.
inline bool HasAt(std::string_view s, std::size_t i, std::string_view word) {
    return i < s.size() && s[i] == word.front() && s.substr(i, word.size()) == word;
}

struct Number {
    int value = 0;
    std::size_t end = 0;  // one past the last digit
};

// A run of 1 to `maxDigits` ASCII digits at `i`, not followed by another digit.
inline std::optional<Number> DigitsAt(std::string_view s, std::size_t i, int maxDigits = 4) {
    std::size_t j = i;
    int value = 0;
    while (j < s.size() && IsDigit(s[j])) {
        if (static_cast<int>(j - i) == maxDigits)
            return std::nullopt;
        value = value * 10 + (s[j] - '0');
        ++j;
    }
    if (j == i)
        return std::nullopt;
    return Number{value, j};
}

// An episode number as written, with what may follow it.
struct Found {
    int first = 0;
    std::optional<int> last;  // a range: "E01-E02", "[01-02]", "第1-2集"
    bool half = false;        // "11.5": a recap between two episodes
    std::optional<int> season;
    std::size_t end = 0;

    bool operator==(const Found& other) const {
        return first == other.first && last == other.last && half == other.half;
    }
};

// After the digits at `end`: ".5" makes a half episode; "-02", "~02", "-E02" or "E02" (with
// `marks`) a range.
inline Found ReadTail(std::string_view s, Number number, bool marks) {
    Found found{number.value, std::nullopt, false, std::nullopt, number.end};
    std::size_t j = number.end;
    if (At(s, j) == '.' && At(s, j + 1) == '5' && !IsDigit(At(s, j + 2)) &&
        !(At(s, j + 2) == '.' && IsDigit(At(s, j + 3)))) {
        found.half = true;
        found.end = j + 2;
        return found;
    }
    bool joined = false;
    if (At(s, j) == '-' || At(s, j) == '~') {
        ++j;
        joined = true;
    }
    if (marks && At(s, j) == 'e') {
        j += At(s, j + 1) == 'p' ? 2 : 1;
        joined = true;
    }
    if (joined) {
        if (const auto last = DigitsAt(s, j)) {
            found.last = last->value;
            found.end = last->end;
        }
    }
    return found;
}

// A plain loop over the few bytes of `set`: string_view::find calls memchr for each test.
inline bool IsAnyOf(char c, std::string_view set) {
    if (c == '\0')
        return false;
    for (const char member : set)
        if (member == c)
            return true;
    return false;
}

}  // namespace varneth::pack::episode_scan
