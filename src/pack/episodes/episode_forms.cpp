#include "pack/episodes/episode_forms.h"

#include <array>
#include <cstddef>

#include "pack/episodes/episode_brackets.h"
#include "pack/episodes/episode_han_forms.h"
#include "pack/episodes/episode_loose_form.h"
#include "pack/episodes/episode_scan.h"
#include "pack/episodes/episode_specials.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

// S01E01, s1e1, S01.E01, S01 EP01, S01E01-E02, S06xE01, s03-x01, S01.E.01; and 1x01, 2x5,
// 2009x09. Episodes of five digits occur in long-running daily shows ("S41 E10478").
std::optional<Found> SeasonEpisodeForm(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!FreeBefore(s, i))
            continue;
        if (s[i] == 's') {
            const auto season = DigitsAt(s, i + 1);
            if (!season)
                continue;
            std::size_t j = season->end;
            if (IsAnyOf(At(s, j), " ._-"))
                ++j;
            if (At(s, j) == 'x') {
                ++j;  // S06xE01, s03-x01
                if (At(s, j) == 'e')
                    ++j;
            } else if (At(s, j) == 'e') {
                j += At(s, j + 1) == 'p' ? 2 : 1;
                if (At(s, j) == '.' && IsDigit(At(s, j + 1)))
                    ++j;  // S01.E.01
            } else {
                continue;
            }
            const auto episode = DigitsAt(s, j, 5);
            if (!episode)
                continue;
            Found found = ReadTail(s, *episode, true);
            found.season = season->value;
            return found;
        }
        if (const auto season = DigitsAt(s, i, 4); season && At(s, season->end) == 'x') {
            const std::size_t seasonDigits = season->end - i;
            const auto episode = DigitsAt(s, season->end + 1);
            if (!episode || IsAlnum(At(s, episode->end)))
                continue;
            const std::size_t episodeDigits = episode->end - season->end - 1;
            // "0x539" is a hexadecimal group tag, not season 0; four digits before the x are a
            // year-named season only with two digits after it.
            if (s[i] == '0' && seasonDigits == 1 && episodeDigits > 2)
                continue;
            if (seasonDigits > 2 && episodeDigits != 2)
                continue;
            Found found = ReadTail(s, *episode, false);
            found.season = season->value;
            return found;
        }
    }
    return std::nullopt;
}

// Words that say "episode" in the languages of the releases we meet, longest first where one
// starts another.
constexpr std::array<std::string_view, 7> kEpisodeWords{"episode",
                                                        "episodio",
                                                        "epis\xC3\xB3"
                                                        "dio",
                                                        "epi",
                                                        "ep",
                                                        "afl",
                                                        "part"};

// EP01, Ep.01, Episode 1, Episodio 13, epi.02, afl.3, E01, E01-E02, Part 2; not glued to a word
// before it. "Part" counts only where nothing else named the episode (see ReadCleanedEpisodeName).
std::optional<Found> EpisodeMarkForm(std::string_view s, bool parts) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((s[i] != 'e' && s[i] != 'a' && s[i] != 'p') || !FreeBefore(s, i))
            continue;
        std::size_t j = i + 1;
        bool word = false;
        for (const std::string_view mark : kEpisodeWords) {
            if (HasAt(s, i, mark)) {
                // "RWBY 14 Forever Fall Part 2": a number before it is the episode, Part a half
                // of the story.
                if (mark == "part" &&
                    (!parts || s.substr(0, i).find_first_of("0123456789") != s.npos))
                    break;
                j = i + mark.size();
                word = true;
                break;
            }
        }
        if (!word && s[i] != 'e')
            continue;
        if (word)
            for (int separators = 0; separators < 2 && IsAnyOf(At(s, j), " ._-+"); ++separators)
                ++j;
        const auto number = DigitsAt(s, j, 5);
        if (!number)
            continue;
        const Found found = ReadTail(s, *number, true);
        if (!IsAlpha(At(s, found.end)))
            return found;
    }
    return std::nullopt;
}

// Words written after the number: 集, 话 and 話 without 第 ("[857集]", "01話"), and the Turkish
// "69. Bölüm", "60.Bolum", "79.BLM".
constexpr std::array<std::string_view, 6> kWordsAfterNumber{"集",  "话",    "話",
                                                            "blm", "bolum", "b\xC3\xB6l\xC3\xBCm"};

// "全12集" and "共12集" count a season's episodes.
bool CountBefore(std::string_view s, std::size_t i) {
    while (i > 0 && s[i - 1] == ' ')
        --i;
    return i >= 3 && (HasAt(s, i - 3, "全") || HasAt(s, i - 3, "共"));
}

// A note in brackets ("(76集之后今冬放送)") is never read: its number may be another episode's, and
// the release names its own elsewhere ("- 75", "[36]").
std::optional<Found> NumberBeforeWordForm(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!IsDigit(s[i]) || !FreeBefore(s, i) || (i >= 3 && HasAt(s, i - 3, "第")) ||
            CountBefore(s, i))
            continue;
        const auto number = DigitsAt(s, i);
        if (!number)
            continue;
        std::size_t j = number->end;
        if (At(s, j) == '.')
            ++j;
        while (At(s, j) == ' ')
            ++j;
        for (const std::string_view word : kWordsAfterNumber) {
            if (HasAt(s, j, word) && !IsAlpha(At(s, j + word.size())) &&
                !episode_brackets::InNote(s, i, j + word.size()))
                return Found{number->value, std::nullopt, false, std::nullopt, number->end};
        }
    }
    return std::nullopt;
}

// "14 of 21", "[20_of_25]", "1of4": the episode and the count. "Season 2of5" counts seasons.
std::optional<Found> OfCountForm(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!IsDigit(s[i]) || !FreeBefore(s, i))
            continue;
        const auto number = DigitsAt(s, i, 3);
        if (!number)
            continue;
        std::size_t j = number->end;
        if (IsAnyOf(At(s, j), " ._"))
            ++j;
        if (!HasAt(s, j, "of"))
            continue;
        j += 2;
        if (IsAnyOf(At(s, j), " ._"))
            ++j;
        const auto count = DigitsAt(s, j, 3);
        if (!count || IsAlnum(At(s, count->end)) || count->value < number->value)
            continue;
        std::size_t k = i;
        while (k > 0 && IsAnyOf(s[k - 1], " ._"))
            --k;
        if (k >= 6 && s.substr(k - 6, 6) == "season")
            continue;
        return Found{number->value, std::nullopt, false, std::nullopt, number->end};
    }
    return std::nullopt;
}

// The number first, as in "01 - Ep Name", "003. Show Name", "[Group] 01 - Title", "01 Pilot":
// only when it is the one number of the name, since a title may start with one ("86 Eighty Six").
std::optional<Found> NumberFirstForm(std::string_view s) {
    std::size_t i = 0;
    for (;;) {
        while (IsAnyOf(At(s, i), " ._"))
            ++i;
        const char open = At(s, i);
        const std::size_t close =
            open == '[' ? s.find(']', i) : (open == '(' ? s.find(')', i) : s.npos);
        if (close == s.npos)
            break;
        i = close + 1;
    }
    const auto number = DigitsAt(s, i, 3);
    if (!number)
        return std::nullopt;
    std::size_t j = number->end;
    if (At(s, j) == '.' || At(s, j) == '-')
        ++j;
    if (!IsAnyOf(At(s, j), " .-") && !(At(s, j - 1) == '-' && IsAlpha(At(s, j))))
        return std::nullopt;
    // A name that is only a number says nothing alone: words must follow it.
    bool words = false;
    for (std::size_t k = number->end; k < s.size(); ++k) {
        if (IsDigit(s[k]))
            return std::nullopt;
        words = words || IsAlpha(s[k]) || static_cast<unsigned char>(s[k]) >= 0x80;
    }
    if (!words)
        return std::nullopt;
    return Found{number->value, std::nullopt, false, std::nullopt, number->end};
}

// S02, Season 2, 2nd Season (第二季 is read with the Han forms). An ordinal before "season" wins:
// in "2nd Season 24" the number after it is the episode.
std::optional<int> SeasonAlone(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!FreeBefore(s, i))
            continue;
        const auto ordinal = DigitsAt(s, i, 2);
        if (!ordinal)
            continue;
        std::size_t j = ordinal->end;
        if (!(HasAt(s, j, "st") || HasAt(s, j, "nd") || HasAt(s, j, "rd") || HasAt(s, j, "th")))
            continue;
        j += 2;
        if (IsAnyOf(At(s, j), " ._-") && HasAt(s, j + 1, "season"))
            return ordinal->value;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!FreeBefore(s, i))
            continue;
        std::size_t j = i;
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

void Apply(const Found& found, EpisodeRule rule, EpisodeName& name) {
    name.rule = rule;
    if (found.season)
        name.season = found.season;
    if (found.half)
        name.special = true;
    else if (found.last && *found.last > found.first)
        name.range = EpisodeRange{found.first, *found.last};
    else
        name.episode = found.first;
}

}  // namespace

EpisodeName ReadCleanedEpisodeName(std::string_view s) {
    EpisodeName name;
    std::optional<std::size_t> episodeEnd;  // where the number of the form that decided ends
    const auto apply = [&](const Found& found, EpisodeRule rule) {
        Apply(found, rule, name);
        episodeEnd = found.end;
    };
    const HanForms han = ReadHanForms(s);
    if (const auto found = SeasonEpisodeForm(s))
        apply(*found, EpisodeRule::SeasonEpisode);
    else if (han.episode)
        apply(*han.episode, EpisodeRule::HanOrdinal);
    else if (const auto after = NumberBeforeWordForm(s))
        apply(*after, EpisodeRule::HanOrdinal);
    else if (const auto mark = EpisodeMarkForm(s, false))
        apply(*mark, EpisodeRule::EpisodeMark);
    else if (const auto loose = LooseForm(s))
        apply(*loose, EpisodeRule::Loose);
    else if (const auto count = OfCountForm(s))
        apply(*count, EpisodeRule::EpisodeMark);
    else if (const auto part = EpisodeMarkForm(s, true))
        apply(*part, EpisodeRule::EpisodeMark);
    else if (const auto first = NumberFirstForm(s))
        apply(*first, EpisodeRule::Loose);
    name.special =
        name.special || SpecialWordIn(s, episodeEnd, name.rule == EpisodeRule::SeasonEpisode);
    if (!name.season)
        name.season = han.season ? han.season : SeasonAlone(s);
    if (name.season == 0)
        name.special = true;
    return name;
}

}  // namespace varneth::pack
