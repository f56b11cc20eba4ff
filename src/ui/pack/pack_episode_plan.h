#pragma once
// A season pack onto a folder of episodes, as the pack window shows its end: the plan itself is
// the library's (pack/plan/episode_plan.h), which pairs, lays the user's changes over the pairing
// and names; here the rows it gives become the summary of what was written beside which video.
#include <string>
#include <vector>

#include "pack/plan/episode_plan.h"
#include "pack/plan/extract_result.h"

namespace varneth {

using pack::EpisodePlan;
using pack::EpisodeRow;
using pack::kNoVideo;

// The end of an episode extraction for the user: what was written beside which video (the
// video's name, then its new subtitles' names), then what was left out and why.
std::string EpisodeSummary(const pack::ExtractResult& result,
                           const std::vector<pack::FolderVideo>& videos,
                           const std::vector<EpisodeRow>& rows, bool packDeleted);

}  // namespace varneth
