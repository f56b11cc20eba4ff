/*
 * Reads and writes subtitle clock times as milliseconds. ParseClockTime strips an optional sign
 * and fraction, then reads up to three colon-separated fields through Number. ParseTimingLine runs
 * it on each side of an arrow. The three Append writers clamp a time to 0..kMaxCueTimeMs and pass
 * it to AppendClock, which pads every field through AppendPadded. LineEndAt and LineEndLength let
 * callers step over lines ending in "\r\n", "\n" or a lone "\r".
 */
#include "pack/subtitle/subtitle_clock.h"

#include "pack/subtitle/ass_syntax.h"

#include <algorithm>
#include <array>

namespace varneth::pack {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// At most nine digits: enough for any time we accept, and no overflow on hostile runs of digits.
std::optional<std::int64_t> Number(std::string_view digits) {
    // Nine digits stay below 10^9, so value * 10 + digit cannot overflow; an empty field, as
    // between the colons of "1::05", reads as nothing.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void AppendPadded(std::string& out, std::int64_t value, int width) {
    // Twenty-four places hold every digit of an int64; only clamped, non-negative times reach
    // here.
    std::array<char, 24> digits{};
    int count = 0;
    do {
        digits[static_cast<std::size_t>(count++)] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    // Zeros come first, up to width: 5 with width 2 gives "05". A value wider than width is
    // written whole, as ASS hours above 9 with width 1.
    for (int i = count; i < width; ++i)
        out.push_back('0');
    while (count > 0)
        out.push_back(digits[static_cast<std::size_t>(--count)]);
}

std::int64_t Clamped(std::int64_t ms) {
    return std::clamp<std::int64_t>(ms, 0, kMaxCueTimeMs);
}

void AppendClock(std::string& out, std::int64_t ms, int hourWidth, char separator, int fraction) {
    const std::int64_t hours = ms / 3'600'000;
    AppendPadded(out, hours, hourWidth);
    out.push_back(':');
    AppendPadded(out, ms / 60'000 % 60, 2);
    out.push_back(':');
    AppendPadded(out, ms / 1000 % 60, 2);
    out.push_back(separator);
    // With two places the milliseconds drop to centiseconds: 3456 ms gives 456 with three places
    // and 45 with two.
    AppendPadded(out, fraction == 3 ? ms % 1000 : ms % 1000 / 10, fraction);
}

}  // namespace

std::optional<std::int64_t> ParseClockTime(std::string_view text) {
    text = TrimAssSpaces(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // The fraction starts at the first dot or comma, so "01:02,5" and "01:02.5" read alike.
    const std::size_t fractionAt = text.find_first_of(".,");
    std::string_view clock = text.substr(0, fractionAt);
    std::int64_t ms = 0;
    if (fractionAt != std::string_view::npos) {
        const std::string_view digits = text.substr(fractionAt + 1);
        if (!std::all_of(digits.begin(), digits.end(), IsDigit))
            return std::nullopt;
        const std::string_view fraction = digits.substr(0, 3);
        const auto value = Number(fraction);
        if (!value)
            return std::nullopt;
        // One digit is tenths and two are hundredths: ",5" gives 500 ms, ",05" gives 50 ms, and
        // ",1234" is cut to 123 after all its digits were checked.
        ms = *value * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
    }
    std::array<std::int64_t, 3> parts{};
    std::size_t count = 0;
    while (true) {
        const std::size_t colon = clock.find(':');
        // The check runs before each field is read, so a fourth field is refused once three are
        // stored.
        if (count == parts.size())
            return std::nullopt;
        const auto value = Number(clock.substr(0, colon));
        if (!value)
            return std::nullopt;
        parts[count++] = *value;
        if (colon == std::string_view::npos)
            break;
        clock.remove_prefix(colon + 1);
    }
    if (count < 2)
        return std::nullopt;  // a bare number is no clock time
    const std::int64_t hours = count == 3 ? parts[0] : 0;
    const std::int64_t minutes = parts[count - 2];
    const std::int64_t seconds = parts[count - 1];
    // These limits keep every time read within kMaxCueTimeMs; with two fields the first is
    // minutes, as in WebVTT's "mm:ss.mmm".
    if (hours > 99 || minutes > 59 || seconds > 59)
        return std::nullopt;
    ms += ((hours * 60 + minutes) * 60 + seconds) * 1000;
    return negative ? -ms : ms;
}

std::optional<TimingLine> ParseTimingLine(std::string_view line) {
    const std::size_t arrow = line.find("-->");
    // An arrow more than 40 characters in is not taken as a timing line.
    if (arrow == std::string_view::npos || arrow > 40)
        return std::nullopt;
    const auto start = ParseClockTime(line.substr(0, arrow));
    std::string_view rest = TrimAssSpaces(line.substr(arrow + 3));
    const std::size_t space = rest.find_first_of(" \t");
    // The end time stops at the first space or tab; whatever follows is kept, trimmed, as
    // settings.
    const auto end = ParseClockTime(rest.substr(0, space));
    if (!start || !end)
        return std::nullopt;
    TimingLine timing{*start, *end, {}};
    if (space != std::string_view::npos)
        timing.settings = TrimAssSpaces(rest.substr(space));
    return timing;
}

void AppendSrtTime(std::string& out, std::int64_t ms) {
    AppendClock(out, Clamped(ms), 2, ',', 3);
}

void AppendVttTime(std::string& out, std::int64_t ms) {
    AppendClock(out, Clamped(ms), 2, '.', 3);
}

void AppendAssTime(std::string& out, std::int64_t ms) {
    // Centiseconds are all ASS holds; the limit itself rounds down so that it stays a valid time.
    ms = Clamped(ms);
    // Adding 5 before dividing rounds to the nearest: 1234 ms gives 1230 and 1235 gives 1240,
    // while 359999999 gives 359999990.
    ms = std::min<std::int64_t>((ms + 5) / 10 * 10, kMaxCueTimeMs / 10 * 10);
    AppendClock(out, ms, 1, '.', 2);
}

std::size_t LineEndLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return 0;
    if (text[pos] == '\r')
        return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    return text[pos] == '\n' ? 1 : 0;
}

std::size_t LineEndAt(std::string_view text, std::size_t pos) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? text.size() : end;
}

}  // namespace varneth::pack
