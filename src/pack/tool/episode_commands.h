#pragma once
// A season pack onto a folder of videos from the command line: `match` prints the pairing and
// writes nothing; `extract --episodes` carries out the same plan.
#include <atomic>
#include <string>
#include <vector>

#include "pack/plan/episode_plan.h"

namespace varneth::pack::tool {

int Match(const std::vector<std::string>& args);

// The pack listed, its languages guessed and its subtitles paired with the folder's videos; an
// error when the pack or the folder cannot be read.
struct FolderPlan {
    EpisodePlan planned;
    PackError error;
};
FolderPlan PlanForFolder(const std::string& pack, const std::string& folder,
                         const ExtractOptions& options, const std::atomic<bool>* cancel);

}  // namespace varneth::pack::tool
