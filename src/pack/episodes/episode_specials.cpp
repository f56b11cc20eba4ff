#include "pack/episodes/episode_specials.h"

#include <array>
#include <cstddef>

#include "pack/episodes/episode_scan.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

constexpr std::array<std::string_view, 5> kSpecialHanWords{"特别篇", "特別篇", "番外", "总集篇",
                                                           "總集篇"};
// Words that mark a special wherever they stand.
constexpr std::array<std::string_view, 5> kSpecialWords{"sps", "ova", "oad", "ncop", "nced"};
// Openings, endings, previews, commercials and menus are extras of a season, never one of its
// episodes; beside an explicit S01E09 they describe the episode ("{OP & ED Lyrics}").
constexpr std::array<std::string_view, 6> kExtraWords{"op", "ed", "pv", "cm", "menu", "preview"};
// Words that mark a special only at the number or alone: "Special A" and "With Special Naming"
// are titles, "Special Request" an episode's name, "SP" in "(JP-EN-SP-FR)" a language.
constexpr std::array<std::string_view, 3> kSpecialWordsAtNumber{"sp", "special", "specials"};

// A Han special word that goes on into a title: "番外季", "番外＆怪物季" (a season's name).
bool HanWordInTitle(std::string_view s, std::size_t end) {
    return HasAt(s, end, "季") || HasAt(s, end, "&") || HasAt(s, end, "＆");
}

bool HanSpecialWordIn(std::string_view s) {
    for (const std::string_view word : kSpecialHanWords)
        for (std::size_t i = s.find(word); i != s.npos; i = s.find(word, i + 1))
            if (!HanWordInTitle(s, i + word.size()))
                return true;
    return false;
}

// An extra's word joined to the next word without a space is letters of a title: "op.destiny",
// "pv=nrt". Only before the number a form found as the episode: a title stands there, while an
// opening's "Show.OP.Theme.01" or "Show - 01 OP.ED.Lyrics" stays a special.
bool GluedToNextWord(std::string_view s, std::size_t end) {
    return IsAnyOf(At(s, end), ".=") && IsAlpha(At(s, end + 1));
}

}  // namespace

bool SpecialWordIn(std::string_view s, std::optional<std::size_t> episodeEnd,
                   bool seasonEpisodeRead) {
    const bool episodeRead = episodeEnd.has_value();
    if (HanSpecialWordIn(s))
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
        // Not glued to a digit before it either: "Addic7ed" is a site's name.
        for (const std::string_view word : kExtraWords) {
            if (!seasonEpisodeRead && FreeBefore(s, i) && HasAt(s, i, word) &&
                !IsAlpha(At(s, i + word.size())) &&
                !(episodeRead && i + word.size() < *episodeEnd &&
                  GluedToNextWord(s, i + word.size())))
                return true;
        }
        for (const std::string_view word : kSpecialWordsAtNumber) {
            if (!HasAt(s, i, word) || IsAlpha(At(s, i + word.size())))
                continue;
            std::size_t j = i + word.size();
            // A language among others: "(jp-en-sp-fr)".
            if (At(s, j) == '-' || (i > 0 && s[i - 1] == '-'))
                continue;
            // Alone, it marks the name; a number after it elsewhere ("Special A 01") may be the
            // episode of a title that holds the word.
            if (!episodeRead && s.find_first_of("0123456789", j) == s.npos)
                return true;
            while (IsAnyOf(At(s, j), " ._-"))
                ++j;
            if (At(s, j) == 'e' || HasAt(s, j, "ep"))
                j += At(s, j + 1) == 'p' ? 2 : 1;
            if (IsDigit(At(s, j)))
                return true;
        }
    }
    return false;
}

}  // namespace varneth::pack
