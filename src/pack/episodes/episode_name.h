#pragma once
// Reads the season and the episode from a video's or a subtitle's name (decoded, UTF-8), so that a
// season pack can be paired with a folder of episodes. The noise that release names carry (years,
// resolutions, codecs, hashes, versions, the copy suffix) is dropped first, so that none of its
// numbers is ever read as an episode; then the explicit forms are tried before the loose ones.
// What cannot be told for sure stays unread: a special is never a regular episode, a range is left
// to the user, and a name with two different loose numbers has no episode on its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/episodes/episode_types.h"

namespace varneth::pack {

// One name, alone: every rule but the varying part. A folder name may be given too; it usually
// gives a season only ("Show.S02.1080p", "第二季").
EpisodeName ReadEpisodeName(std::string_view utf8Name);

// A set of names read together (the subtitles of a pack, the videos of a folder), in the same
// order: names that no form decides get the varying part of the names alike at both ends.
std::vector<EpisodeName> ReadEpisodeNames(const std::vector<std::string>& utf8Names);

// A short English name of the rule, for printing ("S01E01", "第N集", ...).
std::string_view RuleName(EpisodeRule rule);

}  // namespace varneth::pack
