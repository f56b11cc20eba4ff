/*
 * Reads the Han episode and season forms from a cleaned name. Each "第" is tried in turn: the
 * number after it, in ASCII digits or Han numerals, is read and extended by ReadTail and by an
 * optional 至 or 到 with a second number. The unit word that follows then decides whether it is an
 * episode or a season. ParseHanNumeral turns the longest run of characters from kHanDigits into a
 * value from 1 to 999, or rejects the whole run.
 */
#include "pack/episodes/episode_han_forms.h"

#include <array>
#include <cstddef>
#include <utility>

#include "pack/episodes/episode_brackets.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

// Every character a Han numeral may be built from, each three bytes in UTF-8. 千 is listed so that
// the scan swallows it and ParseHanNumeral rejects the whole run, rather than reading "第一千集" as 1.
constexpr std::array<std::string_view, 16> kHanDigits{
    "〇", "零", "一", "二", "两", "兩", "三", "四", "五", "六", "七", "八", "九", "十", "百", "千"};

// The number after "第" at `i` (spaces allowed around it), in digits or Han numerals.
std::optional<Number> HanOrdinalNumberAt(std::string_view s, std::size_t i) {
    while (At(s, i) == ' ')
        ++i;
    // ASCII digits are read as they stand, so "第 12 集" never reaches ParseHanNumeral.
    if (IsDigit(At(s, i)))
        return DigitsAt(s, i);
    std::size_t j = i;
    // Greedy scan: each pass takes one more numeral character at j until none of kHanDigits
    // matches.
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view digit : kHanDigits) {
            if (HasAt(s, j, digit)) {
                j += digit.size();
                more = true;
                break;
            }
        }
    }
    // With no Han character at i, the run is empty, and ParseHanNumeral turns that into nullopt.
    const auto value = ParseHanNumeral(s.substr(i, j - i));
    if (!value)
        return std::nullopt;
    return Number{*value, j};
}

constexpr std::array<std::string_view, 4> kEpisodeUnits{"集", "话", "話", "回"};
constexpr std::array<std::string_view, 2> kRangeWords{"至", "到"};

enum class HanUnit { None, Episode, Season };

// Moves i past spaces and past the unit it finds; on None, i is still left after the spaces.
HanUnit HanUnitAt(std::string_view s, std::size_t& i) {
    while (At(s, i) == ' ')
        ++i;
    for (const std::string_view unit : kEpisodeUnits) {
        if (HasAt(s, i, unit)) {
            i += unit.size();
            return HanUnit::Episode;
        }
    }
    if (HasAt(s, i, "季") || HasAt(s, i, "期")) {
        // 季 and 期 are both three bytes in UTF-8.
        i += 3;
        return HanUnit::Season;
    }
    return HanUnit::None;
}

}  // namespace

// Each form is taken the first time it is found.
HanForms ReadHanForms(std::string_view s) {
    HanForms forms;
    // The search resumes one byte after each "第"; a "第" with no readable number is skipped, not
    // fatal.
    for (std::size_t i = s.find("第"); i != s.npos; i = s.find("第", i + 1)) {
        // i + 3 steps over the three bytes of "第".
        const auto number = HanOrdinalNumberAt(s, i + 3);
        if (!number)
            continue;
        Found found = ReadTail(s, *number, false);
        std::size_t j = found.end;
        // A 至/到 range is only tried when ReadTail found neither a second number nor a half.
        // "第一至二集" thus yields first 1, last 2.
        if (!found.half && !found.last) {
            for (const std::string_view to : kRangeWords) {
                if (HasAt(s, j, to)) {
                    if (const auto last = HanOrdinalNumberAt(s, j + to.size())) {
                        found.last = last->value;
                        j = last->end;
                    }
                }
            }
        }
        // The unit is read after any range, so the range's second number sits between "第" and the
        // unit.
        const HanUnit unit = HanUnitAt(s, j);
        // "【第37集1月11日播出】" tells when another episode airs.
        if (unit == HanUnit::Episode && !forms.episode && !episode_brackets::InNote(s, i, j))
            forms.episode = found;
        // A season must be one whole number; "第1-2季" names none.
        if (unit == HanUnit::Season && !forms.season && !found.last && !found.half)
            forms.season = found.first;
    }
    return forms;
}

std::optional<int> ParseHanNumeral(std::string_view text) {
    const auto digitValue = [](std::string_view c) -> int {
        constexpr std::array<std::pair<std::string_view, int>, 13> kValues{{{"〇", 0},
                                                                            {"零", 0},
                                                                            {"一", 1},
                                                                            {"二", 2},
                                                                            {"两", 2},
                                                                            {"兩", 2},
                                                                            {"三", 3},
                                                                            {"四", 4},
                                                                            {"五", 5},
                                                                            {"六", 6},
                                                                            {"七", 7},
                                                                            {"八", 8},
                                                                            {"九", 9}}};
        for (const auto& [han, value] : kValues)
            if (han == c)
                return value;
        return -1;
    };
    // Every accepted character is three bytes, so a length not divisible by 3 cannot be a numeral.
    if (text.empty() || text.size() % 3 != 0)
        return std::nullopt;
    int total = 0;
    int pending = -1;     // a digit waiting for its unit
    int lastUnit = 1000;  // units must fall: 百 before 十
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::string_view c = text.substr(i, 3);
        // A unit multiplies the digit waiting before it, or 1 when none waits. In "十二", 十 gives 10
        // and 二 gives 12; in "二十", 二 waits and 十 gives 20.
        int unit = c == "十" ? 10 : c == "百" ? 100 : 0;
        if (unit != 0) {
            // "十百" and "十十" fail here; "一百十" passes as 110.
            if (unit >= lastUnit)
                return std::nullopt;
            total += (pending < 0 ? 1 : pending) * unit;
            pending = -1;
            lastUnit = unit;
            continue;
        }
        const int digit = digitValue(c);
        if (digit == 0) {
            // 零 only stands for a missing ten, between 百 and a digit: 一百零五.
            if (lastUnit != 100 || pending >= 0 || i + 3 >= text.size())
                return std::nullopt;
            continue;
        }
        if (digit < 0 || pending >= 0)
            return std::nullopt;  // 千 and above, or two digits in a row ("一二")
        pending = digit;
    }
    // A last digit with no unit after it is added as ones.
    if (pending > 0)
        total += pending;
    if (total <= 0 || total > 999)
        return std::nullopt;
    return total;
}

}  // namespace varneth::pack
