#pragma once
// A season pack planned onto a folder of episodes: every subtitle of the pack paired with the
// video of its episode (episode_matching.h) and planned to land beside it as
// "<video stem>.<tag>.<ext>", converted as the options say. The match comes back beside the plan,
// for showing pairs, unpaired subtitles with their reasons and videos without a subtitle; an
// unpaired subtitle is in the plan too, left out with its reason, so that nothing vanishes.
#include <filesystem>
#include <vector>

#include "pack/episodes/episode_matching.h"
#include "pack/plan/extraction_plan.h"

namespace varneth::pack {

struct EpisodePlan {
    ExtractionPlan plan;  // its folder is the videos' folder
    EpisodeMatch match;   // pairs keyed by the entry's id as ToString writes it
};

// `tags` as GuessEntryLanguages gives them; `options` gives the conversion, the naming profile,
// overwrite and limits (its targets, chosen entries and keepFolders are not read). A folder that
// cannot be read gives match.error and a plan without entries.
EpisodePlan PlanEpisodes(const std::filesystem::path& pack, const PackListing& index,
                         const std::vector<LanguageTag>& tags, const std::filesystem::path& folder,
                         const ExtractOptions& options);

}  // namespace varneth::pack
