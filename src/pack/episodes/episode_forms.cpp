#include "pack/episodes/episode_forms.h"

#include <array>
#include <cstddef>
#include <vector>

#include "pack/episodes/episode_han_forms.h"
#include "pack/episodes/episode_scan.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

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

constexpr std::array<std::string_view, 5> kSpecialHanWords{"特别篇", "特別篇", "番外", "总集篇",
                                                           "總集篇"};
constexpr std::array<std::string_view, 8> kSpecialWords{"sp",      "sps",      "ova",  "oad",
                                                        "special", "specials", "ncop", "nced"};

// EP01, Ep.01, Episode 1, E01, E01-E02; not glued to a word before it.
std::optional<Found> EpisodeMarkForm(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 'e' || !FreeBefore(s, i))
            continue;
        std::size_t j = i + 1;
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
            if (found.end == s.size() || IsAnyOf(next, " [(._") ||
                (static_cast<unsigned char>(next) >= 0x80 && s[i] != '#') ||
                (s[i] == '#' && !IsAlnum(next)))
                all.push_back(found);
        }
    }
    if (all.empty())
        return std::nullopt;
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
    name.special = SpecialWordIn(s);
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
    if (name.season == 0)
        name.special = true;
    return name;
}

}  // namespace varneth::pack
