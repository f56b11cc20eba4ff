#pragma once
// What a name says of its episode, as a value: the reading that episode_name.h makes and the forms
// (episode_forms.h) fill in.
#include <optional>

namespace varneth::pack {

// The form that gave the episode, in the order they are tried.
enum class EpisodeRule {
    None,
    SeasonEpisode,  // S01E01, s1e1, 1x01
    HanOrdinal,     // 第N集, 第N话, 第N話, 第N回 (N in digits or Han numerals)
    EpisodeMark,    // EP01, E01, Episode 1
    Loose,          // [01], 【01】, #01, " - 01 "
    VaryingPart,    // the number that varies across names alike at both ends
    AfterTitle,     // a lone number after the title the videos carry
};

struct EpisodeRange {
    int first = 0;
    int last = 0;
    bool operator==(const EpisodeRange&) const = default;
};

struct EpisodeName {
    std::optional<int> season;   // S00 is read as 0 (and is special)
    std::optional<int> episode;  // empty for a range and for a half episode such as 11.5
    bool special = false;        // S00, SP, OVA, 特别篇, a half episode: never a regular episode
    std::optional<EpisodeRange> range;  // E01-E02: one file for several episodes
    EpisodeRule rule = EpisodeRule::None;
    bool operator==(const EpisodeName&) const = default;
};

}  // namespace varneth::pack
