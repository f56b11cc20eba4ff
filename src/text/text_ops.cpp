/*
 * Byte-level operations on code-page-936 Text that know about double-byte characters. IsLeadByte
 * and CharLength decide where each character starts, so searches match only at character
 * boundaries, and ASCII case folding never alters a trail byte. FindIndex is the single search
 * routine behind Find, FindLast, Contains, Split and ReplaceAll. The public positions are 1-based,
 * and -1 means not found. Mid, Left and Right count bytes, not characters.
 */
#include "text/text_ops.h"
#include "text/ascii.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace varneth {
namespace {

unsigned char ByteAt(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

char FoldAscii(char byte) {
    return text::AsciiLower(byte);
}

// Compares `needle` with the bytes of `haystack` at `at`. Folding follows the needle's own
// characters, so a trail byte that happens to lie in A to Z is always compared exactly.
bool MatchesAt(std::string_view haystack, std::size_t at, std::string_view needle,
               bool caseInsensitive) {
    // Callers keep `at` no greater than the haystack's size; otherwise this unsigned subtraction
    // would wrap.
    if (haystack.size() - at < needle.size())
        return false;
    if (!caseInsensitive)
        return std::memcmp(haystack.data() + at, needle.data(), needle.size()) == 0;
    for (std::size_t i = 0; i < needle.size();) {
        // A double-byte character in the needle is compared byte for byte, with no folding.
        if (IsLeadByte(ByteAt(needle, i))) {
            std::size_t length = CharLength(needle, i);
            if (std::memcmp(haystack.data() + at + i, needle.data() + i, length) != 0)
                return false;
            i += length;
        } else {
            if (FoldAscii(haystack[at + i]) != FoldAscii(needle[i]))
                return false;
            ++i;
        }
    }
    return true;
}

// 0-based index of the first match at a character boundary counted from `from`, or npos.
std::size_t FindIndex(std::string_view haystack, std::string_view needle, std::size_t from,
                      bool caseInsensitive) {
    if (from >= haystack.size())
        return std::string_view::npos;
    // Only a non-empty haystack gets here, so an empty needle in an empty haystack is still not
    // found.
    if (needle.empty())
        return 0;  // found at the first byte, whatever the start (see header)
    const std::size_t size = haystack.size();
    if (size - from < needle.size())
        return std::string_view::npos;
    const char first = FoldAscii(needle.front());
    // This is a cheap first-byte test before the full match. The first byte is folded only when
    // the needle starts with an ASCII byte.
    const bool foldFirst = caseInsensitive && !IsLeadByte(ByteAt(needle, 0));
    for (std::size_t i = from; i + needle.size() <= size;) {
        const char byte = haystack[i];
        if ((foldFirst ? FoldAscii(byte) : byte) == (foldFirst ? first : needle.front()) &&
            MatchesAt(haystack, i, needle, caseInsensitive)) {
            return i;
        }
        // The search steps by whole characters, so a match that would start on a trail byte is
        // never reported. In the bytes B0 41 42, "AB" is not found, because 41 is the trail of B0.
        i += IsLeadByte(static_cast<unsigned char>(byte)) ? 2 : 1;
    }
    return std::string_view::npos;
}

bool IsSpaceAt(std::string_view text, std::size_t index) {
    if (text[index] == ' ')
        return true;
    // A1 A1 is the full-width space of code page 936.
    return ByteAt(text, index) == 0xA1 && index + 1 < text.size() &&
           ByteAt(text, index + 1) == 0xA1;
}

}  // namespace

std::size_t CharLength(std::string_view text, std::size_t index) {
    // A lead byte in the last position counts as a single byte.
    if (index + 1 < text.size() && IsLeadByte(ByteAt(text, index)))
        return 2;
    return 1;
}

int Find(std::string_view haystack, std::string_view needle, int start, bool caseInsensitive) {
    // A start below 1 is read as 1. For example, Find("abcabc", "c", 4) searches from index 3 and
    // returns 6.
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    const std::size_t index = FindIndex(haystack, needle, from, caseInsensitive);
    return index == std::string_view::npos ? -1 : static_cast<int>(index) + 1;
}

int Find(const Text& haystack, const Text& needle, int start, bool caseInsensitive) {
    return Find(haystack.view(), needle.view(), start, caseInsensitive);
}

int FindLast(const Text& haystack, const Text& needle, int endBefore) {
    std::string_view text = haystack.view();
    if (endBefore < 0)
        return -1;
    // A positive endBefore keeps only the bytes before that position, so a match must end before
    // it. FindLast("abab", "ab", 4) searches "aba" and returns 1.
    if (endBefore > 0)
        text = text.substr(0, std::min<std::size_t>(text.size(), endBefore - 1));
    int last = -1;
    for (std::size_t from = 0;;) {
        const std::size_t index = FindIndex(text, needle.view(), from, false);
        if (index == std::string_view::npos)
            break;
        last = static_cast<int>(index) + 1;
        // FindIndex returns 0 for an empty needle whatever `from` is, so without this break the
        // loop would never end.
        if (needle.empty())
            break;
        // The next search resumes one character after the match start, so overlapping matches
        // count: "aa" in "aaa" gives 2.
        from = index + CharLength(text, index);
    }
    return last;
}

bool Contains(const Text& haystack, const Text& needle, bool caseInsensitive) {
    return Find(haystack, needle, 1, caseInsensitive) != -1;
}

Text AsciiLower(const Text& text) {
    std::string lower(text.view());
    for (std::size_t i = 0; i < lower.size();) {
        if (IsLeadByte(static_cast<unsigned char>(lower[i]))) {
            // A double-byte character is skipped whole, so a trail byte in the range A to Z keeps
            // its case.
            i += CharLength(lower, i);
        } else {
            lower[i] = FoldAscii(lower[i]);
            ++i;
        }
    }
    return Text(std::move(lower));
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // MatchesAt checks only the needle's length, so the sizes must be equal first.
    return a.size() == b.size() && MatchesAt(a, 0, b, true);
}

Text Trim(const Text& text) {
    std::string_view view = text.view();
    std::size_t begin = 0;
    while (begin < view.size() && IsSpaceAt(view, begin))
        begin += view[begin] == ' ' ? 1 : 2;
    // Walk forward so that an A1 A1 pair is only taken where it is a whole character.
    std::size_t end = begin;
    for (std::size_t i = begin; i < view.size();) {
        const bool space = IsSpaceAt(view, i);
        // For B0 A1 A1 A1, B0 A1 is one character and only the A1 A1 after it is a space, so the
        // result keeps B0 A1.
        const std::size_t length = space && view[i] != ' ' ? 2 : CharLength(view, i);
        i += length;
        if (!space)
            end = i;
    }
    return Text(view.substr(begin, end - begin));
}

std::vector<Text> Split(const Text& text, const Text& separator) {
    std::vector<Text> pieces;
    std::string_view view = text.view();
    if (view.empty())
        return pieces;
    // An empty text gives no pieces, and an empty separator gives the whole text as one piece.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t from = 0;
    while (from < view.size()) {
        const std::size_t at = FindIndex(view, separator.view(), from, false);
        if (at == std::string_view::npos) {
            pieces.emplace_back(view.substr(from));
            break;
        }
        pieces.emplace_back(view.substr(from, at - from));
        // Leading or doubled separators give empty pieces, but a trailing one does not: ",a" gives
        // "" and "a", while "a," gives only "a".
        from = at + separator.size();
    }
    return pieces;
}

Text Join(const std::vector<Text>& pieces, const Text& separator) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += separator.view();
        joined += pieces[i].view();
    }
    return Text(std::move(joined));
}

Text ReplaceAll(const Text& text, const Text& from, const Text& to, bool caseInsensitive) {
    if (from.empty())
        return text;
    std::string_view view = text.view();
    std::string result;
    result.reserve(view.size());
    std::size_t copied = 0;
    for (std::size_t at = FindIndex(view, from.view(), 0, caseInsensitive);
         at != std::string_view::npos; at = FindIndex(view, from.view(), copied, caseInsensitive)) {
        result.append(view.substr(copied, at - copied));
        result.append(to.view());
        copied = at + from.size();
    }
    result.append(view.substr(std::min(copied, view.size())));
    return Text(std::move(result));
}

Text RemoveByte(const Text& text, char byte) {
    std::string result;
    result.reserve(text.size());
    for (char c : text.view()) {
        if (c != byte)
            result.push_back(c);
    }
    return Text(std::move(result));
}

Text Mid(const Text& text, int start, int count) {
    if (start < 1 || start > text.length() || count <= 0)
        return {};
    // substr cuts off a count that runs past the end: Mid("hello", 2, 10) gives "ello".
    return Text(
        text.view().substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

Text MidToEnd(const Text& text, int start) {
    if (start < 1 || start > text.length())
        return {};
    return Text(text.view().substr(static_cast<std::size_t>(start) - 1));
}

Text Left(const Text& text, int count) {
    if (count <= 0)
        return {};
    return Text(text.view().substr(0, static_cast<std::size_t>(count)));
}

Text Right(const Text& text, int count) {
    if (count <= 0)
        return {};
    // A count longer than the text returns the whole text.
    const std::size_t keep = std::min<std::size_t>(text.size(), static_cast<std::size_t>(count));
    return Text(text.view().substr(text.size() - keep));
}

Text Decimal(std::int64_t value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;  // 24 bytes always hold a 64-bit value
    return Text(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

int LeadingNumber(const Text& text) {
    // Saturates rather than overflowing: "99999999999" reads as the largest int.
    long long value = 0;
    // Only digits from the first byte count, with no sign or blanks: "12ab" gives 12, while "-5"
    // and "" give 0.
    for (char c : text.view()) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

}  // namespace varneth
