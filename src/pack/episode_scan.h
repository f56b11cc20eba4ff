#pragma once
// The few byte tests that reading episodes from names is built on. Names are scanned by hand over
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

}  // namespace varneth::pack::episode_scan
