/*
 * Reads an episode number, range or half episode, a season and a special flag from a name whose
 * letters are already lower case, since every ASCII form is matched in lower case only.
 * ReadCleanedEpisodeName tries the forms in a fixed order: season-and-episode, Han ordinal,
 * episode mark, then loose numbers. The first form that matches decides, through Apply. The season
 * comes from that form, else from a Han 第N季, else from a lone season mark, and season 0 marks a
 * special. Han words are matched as their three-byte UTF-8 forms.
 */
#include "pack/episode_forms.h"

#include <array>
#include <cstddef>
#include <vector>

#include "pack/episode_scan.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

// An episode number as written, with what may follow it.
struct Found {
    int first = 0;
    std::optional<int> last;  // a range: "E01-E02", "[01-02]", "第1-2集"
    bool half = false;        // "11.5": a recap between two episodes
    std::optional<int> season;
    std::size_t end = 0;

    // Equality ignores season and end, because LooseForm only asks whether two finds name the same
    // episode.
    bool operator==(const Found& other) const {
        return first == other.first && last == other.last && half == other.half;
    }
};

// After the digits at `end`: ".5" makes a half episode; "-02", "~02", "-E02" or "E02" (with
// `marks`) a range.
Found ReadTail(std::string_view s, Number number, bool marks) {
    Found found{number.value, std::nullopt, false, std::nullopt, number.end};
    std::size_t j = number.end;
    // ".5" counts only when nothing numeric follows it: "11.5" is a half episode, while "11.55"
    // and "11.5.1" leave 11 with no tail.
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
    // With marks, an 'e' or "ep" joins a range even without a dash ("e01e02"). When no digits
    // follow a joiner, last stays empty and end stays after the first number.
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

bool IsAnyOf(char c, std::string_view set) {
    // At gives 0 past the end, and 0 is never counted as a member of the set.
    return c != '\0' && set.find(c) != set.npos;
}

// S01E01, s1e1, S01.E01, S01 EP01, S01E01-E02, and 1x01.
std::optional<Found> SeasonEpisodeForm(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!FreeBefore(s, i))
            continue;
        if (s[i] == 's') {
            const auto season = DigitsAt(s, i + 1);
            if (!season)
                continue;
            std::size_t j = season->end;
            // One separator may stand between the season and 'e': "s01.e05" gives season 1,
            // episode 5.
            if (IsAnyOf(At(s, j), " ._-"))
                ++j;
            if (At(s, j) != 'e')
                continue;
            j += At(s, j + 1) == 'p' ? 2 : 1;
            const auto episode = DigitsAt(s, j);
            if (!episode)
                continue;
            Found found = ReadTail(s, *episode, true);
            found.season = season->value;
            return found;
        }
        // The NxNN form takes a season of one or two digits, since a longer run fails DigitsAt. It
        // needs two or more episode digits, because episode->end − season->end also counts the
        // 'x': "1x01" gives 3 and passes, "1x5" gives 2 and is refused.
        if (const auto season = DigitsAt(s, i, 2); season && At(s, season->end) == 'x') {
            const auto episode = DigitsAt(s, season->end + 1);
            if (episode && episode->end - season->end > 2 && !IsAlnum(At(s, episode->end))) {
                Found found = ReadTail(s, *episode, false);
                found.season = season->value;
                return found;
            }
        }
    }
    return std::nullopt;
}

// 千 is listed so that the greedy scan takes it into the run and ParseHanNumeral refuses the whole
// run, instead of reading the digits before it alone.
constexpr std::array<std::string_view, 16> kHanDigits{
    "〇", "零", "一", "二", "两", "兩", "三", "四", "五", "六", "七", "八", "九", "十", "百", "千"};

// The number after "第" at `i` (spaces allowed around it), in digits or Han numerals.
std::optional<Number> HanOrdinalNumberAt(std::string_view s, std::size_t i) {
    while (At(s, i) == ' ')
        ++i;
    if (IsDigit(At(s, i)))
        return DigitsAt(s, i);
    std::size_t j = i;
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
    const auto value = ParseHanNumeral(s.substr(i, j - i));
    if (!value)
        return std::nullopt;
    return Number{*value, j};
}

constexpr std::array<std::string_view, 4> kEpisodeUnits{"集", "话", "話", "回"};
constexpr std::array<std::string_view, 2> kRangeWords{"至", "到"};
constexpr std::array<std::string_view, 5> kSpecialHanWords{"特别篇", "特別篇", "番外", "总集篇",
                                                           "總集篇"};
constexpr std::array<std::string_view, 8> kSpecialWords{"sp",      "sps",      "ova",  "oad",
                                                        "special", "specials", "ncop", "nced"};

enum class HanUnit { None, Episode, Season };

HanUnit HanUnitAt(std::string_view s, std::size_t& i) {
    while (At(s, i) == ' ')
        ++i;
    for (const std::string_view unit : kEpisodeUnits) {
        if (HasAt(s, i, unit)) {
            i += unit.size();
            return HanUnit::Episode;
        }
    }
    if (HasAt(s, i, "季")) {
        // Each Han word here is three bytes in UTF-8, so i moves past 季 by 3; ReadHanForms skips 第
        // the same way.
        i += 3;
        return HanUnit::Season;
    }
    return HanUnit::None;
}

// 第N集, 第N话, 第N話, 第N回 and 第N季, each taken the first time it is found.
struct HanForms {
    std::optional<Found> episode;
    std::optional<int> season;
};

HanForms ReadHanForms(std::string_view s) {
    HanForms forms;
    for (std::size_t i = s.find("第"); i != s.npos; i = s.find("第", i + 1)) {
        const auto number = HanOrdinalNumberAt(s, i + 3);
        if (!number)
            continue;
        Found found = ReadTail(s, *number, false);
        std::size_t j = found.end;
        // A Han range word is looked for only when the ASCII tail found neither a range nor a
        // half: "第1至3集" gives 1 to 3.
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
        const HanUnit unit = HanUnitAt(s, j);
        if (unit == HanUnit::Episode && !forms.episode)
            forms.episode = found;
        // Only the first episode and the first single season are kept. "第二季第三集" gives season 2 and
        // episode 3, and a ranged or half 第N季 is never taken as a season.
        if (unit == HanUnit::Season && !forms.season && !found.last && !found.half)
            forms.season = found.first;
    }
    return forms;
}

// EP01, Ep.01, Episode 1, E01, E01-E02; not glued to a word before it.
std::optional<Found> EpisodeMarkForm(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 'e' || !FreeBefore(s, i))
            continue;
        std::size_t j = i + 1;
        // "episode" is tested before "ep" because one starts the other. Only after a word may up
        // to two separators stand before the digits, so "ep. 01" matches and a bare "e 01" does
        // not.
        if (HasAt(s, i, "episode") || HasAt(s, i, "ep")) {
            j = i + (HasAt(s, i, "episode") ? 7 : 2);
            for (int separators = 0; separators < 2 && IsAnyOf(At(s, j), " ._-"); ++separators)
                ++j;
        }
        const auto number = DigitsAt(s, j);
        if (!number)
            continue;
        const Found found = ReadTail(s, *number, true);
        if (!IsAlpha(At(s, found.end)))
            return found;
    }
    return std::nullopt;
}

// [01], 【01】, #01 and " - 01 ". Found more than once with different numbers, they decide
// nothing: "[86][03]" could be either.
std::optional<Found> LooseForm(std::string_view s) {
    std::vector<Found> all;
    const auto bracketed = [&](std::size_t i, std::string_view close) {
        while (At(s, i) == ' ')
            ++i;
        const auto number = DigitsAt(s, i);
        if (!number)
            return;
        const Found found = ReadTail(s, *number, false);
        std::size_t j = found.end;
        if (HasAt(s, j, "end") || HasAt(s, j, "fin"))
            j += 3;  // "[12END]": the last episode
        while (At(s, j) == ' ')
            ++j;
        if (HasAt(s, j, close))
            all.push_back(found);
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '[') {
            bracketed(i + 1, "]");
        } else if (HasAt(s, i, "【")) {
            bracketed(i + 3, "】");
        } else if (s[i] == '#' || HasAt(s, i, " - ")) {
            const std::size_t start = s[i] == '#' ? i + 1 : i + 3;
            const auto number = DigitsAt(s, start);
            if (!number)
                continue;
            const Found found = ReadTail(s, *number, false);
            const char next = At(s, found.end);
            // After " - N", the number must end the name or meet a space, bracket, dot, underscore
            // or non-ASCII byte such as Han text. After "#N", anything but a letter or digit will
            // do.
            if (found.end == s.size() || IsAnyOf(next, " [(._") ||
                (static_cast<unsigned char>(next) >= 0x80 && s[i] != '#') ||
                (s[i] == '#' && !IsAlnum(next)))
                all.push_back(found);
        }
    }
    if (all.empty())
        return std::nullopt;
    // Every find must name the same episode (first, range and half): "[86][03]" gives nothing, and
    // "[03] - 03" gives 3.
    for (const Found& found : all)
        if (!(found == all.front()))
            return std::nullopt;
    return all.front();
}

// S02, Season 2 (第二季 is read with the Han forms).
std::optional<int> SeasonAlone(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!FreeBefore(s, i))
            continue;
        std::size_t j = i;
        // "season" is tested first, since a bare 's' also matches its first letter. The number may
        // have at most two digits and must not touch a letter or digit, so "s01e01" is not read
        // here.
        if (HasAt(s, i, "season")) {
            j = i + 6;
            if (IsAnyOf(At(s, j), " ._-"))
                ++j;
        } else if (s[i] == 's') {
            j = i + 1;
        } else {
            continue;
        }
        const auto number = DigitsAt(s, j, 2);
        if (number && !IsAlnum(At(s, number->end)))
            return number->value;
    }
    return std::nullopt;
}

bool SpecialWordIn(std::string_view s) {
    for (const std::string_view word : kSpecialHanWords)
        if (s.find(word) != s.npos)
            return true;
    // An ASCII word counts only where no letter stands before it and none after it, though a digit
    // before is allowed ("01sp"). Testing the end lets the short words come first: at "sps", "sp"
    // fails on the following 's', and "sps" is tried next.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && IsAlpha(s[i - 1]))
            continue;
        if (!IsAlpha(s[i]))
            continue;
        for (const std::string_view word : kSpecialWords) {
            if (HasAt(s, i, word) && !IsAlpha(At(s, i + word.size())))
                return true;
        }
    }
    return false;
}

void Apply(const Found& found, EpisodeRule rule, EpisodeName& name) {
    name.rule = rule;
    if (found.season)
        name.season = found.season;
    // A half episode sets only the special flag. A range needs last above first; otherwise the
    // first number stands alone, so "e05-e03" gives episode 5.
    if (found.half)
        name.special = true;
    else if (found.last && *found.last > found.first)
        name.range = EpisodeRange{found.first, *found.last};
    else
        name.episode = found.first;
}

}  // namespace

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
    // Each numeral is three bytes in UTF-8, so a length not divisible by 3 cannot be a numeral.
    if (text.empty() || text.size() % 3 != 0)
        return std::nullopt;
    int total = 0;
    int pending = -1;     // a digit waiting for its unit
    int lastUnit = 1000;  // units must fall: 百 before 十
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::string_view c = text.substr(i, 3);
        // A unit multiplies the digit waiting before it, or 1 when none waits. "十二" gives 10 and
        // then 2, so 12; "二十" gives 2 × 10 = 20; "一百零五" gives 100 and then 5, so 105. Units must
        // fall, so "十百" is refused.
        int unit = c == "十" ? 10 : c == "百" ? 100 : 0;
        if (unit != 0) {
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
    if (pending > 0)
        total += pending;
    if (total <= 0 || total > 999)
        return std::nullopt;
    return total;
}

EpisodeName ReadCleanedEpisodeName(std::string_view s) {
    EpisodeName name;
    // The special words are read over the whole name before any form decides, and Apply can only
    // set the flag, never clear it.
    name.special = SpecialWordIn(s);
    // The Han forms are read once: the episode form takes its place in the order below, and the
    // season form takes part in the season fallback.
    const HanForms han = ReadHanForms(s);
    if (const auto found = SeasonEpisodeForm(s))
        Apply(*found, EpisodeRule::SeasonEpisode, name);
    else if (han.episode)
        Apply(*han.episode, EpisodeRule::HanOrdinal, name);
    else if (const auto mark = EpisodeMarkForm(s))
        Apply(*mark, EpisodeRule::EpisodeMark, name);
    else if (const auto loose = LooseForm(s))
        Apply(*loose, EpisodeRule::Loose, name);
    if (!name.season)
        name.season = han.season ? han.season : SeasonAlone(s);
    // An optional compared with 0 is true only when a season 0 was read ("s00e01"). When no season
    // was read, special stays as it was.
    if (name.season == 0)
        name.special = true;
    return name;
}

}  // namespace varneth::pack
