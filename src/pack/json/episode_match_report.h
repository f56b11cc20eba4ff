#pragma once
// A match of a pack to a folder as the tool prints it: plain lines for a person, and one JSON
// object ("pairs", "unpaired", "videosWithout") for a script. Both come from the value alone, so
// what a person reads and what a script reads never differ.
#include <string>

#include "pack/episodes/episode_matching.h"

namespace varneth::pack {

// Names are printed through PrintableName: a pack's name must not steer the terminal.
std::string EpisodeMatchText(const EpisodeMatch& match);

// "pairs": entry (its path in the pack), id (the caller's key), video, target, season (null when
// neither side names one), episode, tag; "unpaired": entry, id, reason (a key such as "noVideo");
// "videosWithout": video names. A folder that could not be read adds "error" with its key, beside
// three empty lists.
std::string EpisodeMatchJson(const EpisodeMatch& match);

}  // namespace varneth::pack
