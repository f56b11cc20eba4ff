#include "pack/episodes/episode_loose_form.h"

#include <vector>

#include "pack/episodes/episode_brackets.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

// A dash glued to the word before it and free after it: "Season 2- 09", "-Next Generations- 65".
// The word is letters, or a season's number; any other number before it makes a range ("01- 02").
bool GluedDashAt(std::string_view s, std::size_t i) {
    if (At(s, i + 1) != '-' || At(s, i + 2) != ' ')
        return false;
    if (IsAlpha(s[i]))
        return true;
    if (!IsDigit(s[i]))
        return false;
    std::size_t k = i;
    while (k > 0 && IsDigit(s[k - 1]))
        --k;
    if (k > 0 && s[k - 1] == 's' && FreeBefore(s, k - 1))
        return true;
    if (k > 0 && IsAnyOf(s[k - 1], " ."))
        --k;
    return k >= 6 && s.substr(k - 6, 6) == "season" && FreeBefore(s, k - 6);
}

// A bracket that holds the episode's number and its title in Han words ("[04 半神们的卡农曲]")
// looks like one that holds a show's title starting with a number ("[86 不存在的战区]"). It is read
// as the episode's only after the show's title ("[组][标题][04 …]", "Title [04 …]") and where no
// other number is in the name.
bool TitleMayFollow(std::string_view s, std::size_t open, const Number& number) {
    for (std::size_t k = 0; k < s.size(); ++k)
        if (IsDigit(s[k]) && (k < open || k >= number.end))
            return false;
    std::size_t k = 0;
    while (At(s, k) == ' ')
        ++k;
    std::size_t openLength = 0;
    if (const std::string_view close = episode_brackets::CloseOf(s, k, openLength);
        !close.empty()) {
        const std::size_t shut = s.find(close, k + openLength);
        if (shut == s.npos || shut >= open)
            return false;
        k = shut + close.size();  // the group's
    }
    while (k < open && s[k] == ' ')
        ++k;
    return k < open;
}

}  // namespace

std::optional<Found> LooseForm(std::string_view s) {
    std::vector<Found> all;
    const auto bracketed = [&](std::size_t open, std::size_t i, std::string_view close) {
        while (At(s, i) == ' ')
            ++i;
        const auto number = DigitsAt(s, i);
        if (!number)
            return;
        const Found found = ReadTail(s, *number, false);
        std::size_t j = found.end;
        if (!found.last && !found.half && !HasAt(s, j, close))
            j = episode_brackets::AfterEpisodeNumber(
                s, j, close, At(s, j) == ' ' && TitleMayFollow(s, open, *number));
        while (At(s, j) == ' ')
            ++j;
        if (HasAt(s, j, close))
            all.push_back(found);
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::size_t openLength = 0;
        // "(" holds a year or a note, never the episode alone; "【", "「" and "『" start with E3.
        std::string_view close;
        if (s[i] == '[' || s[i] == '{' || s[i] == '\xE3')
            close = episode_brackets::CloseOf(s, i, openLength);
        if (!close.empty()) {
            bracketed(i, i + openLength, close);
        } else if (s[i] == '#' ||
                   (IsAnyOf(s[i], " .") && At(s, i + 1) == '-' && IsAnyOf(At(s, i + 2), " .")) ||
                   GluedDashAt(s, i)) {
            std::size_t start = s[i] == '#' ? i + 1 : i + 3;
            while (s[i] != '#' && IsAnyOf(At(s, start), " ."))
                ++start;
            const auto number = DigitsAt(s, start);
            if (!number)
                continue;
            const Found found = ReadTail(s, *number, false);
            // "- 12end": the last episode.
            const std::size_t end =
                found.last || found.half ? found.end : episode_brackets::AfterEndMark(s, found.end);
            const char next = At(s, end);
            if (end == s.size() || IsAnyOf(next, " [(._") ||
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

}  // namespace varneth::pack
