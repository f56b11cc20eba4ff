#pragma once
// A season pack onto a folder of episodes, as the pack window plans it: the subtitles of a plan
// made for that folder are paired with its videos by episode, the user's own changes of a pairing
// are laid over that, and each subtitle still paired is named beside its video. What is not
// paired is not written. Plain standard types: the table shows the rows, extraction takes the plan.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pack/episodes/episode_matching.h"
#include "pack/extract/extraction.h"
#include "pack/plan/extraction_plan.h"

namespace varneth {

inline constexpr int kNoVideo = -1;

struct EpisodeRow {
    std::string key;                             // the entry's id as text
    std::string entry;                           // its path in the pack
    int video = kNoVideo;                        // into the videos; kNoVideo: not written
    std::optional<pack::UnpairedReason> reason;  // why matching left it out; none when cleared
    bool changed = false;                        // the user chose this pairing
    std::filesystem::path target;
};

struct EpisodePlan {
    pack::ExtractionPlan plan;
    std::vector<EpisodeRow> rows;  // by video, then the unpaired
};

// `flat` is planned for the videos' folder, its conversions in place. `changes` maps an entry's
// key to the video the user chose for it, or kNoVideo for none.
EpisodePlan PlanEpisodes(const pack::ExtractionPlan& flat, const pack::PackListing& index,
                         const std::vector<pack::FolderVideo>& videos,
                         const std::map<std::string, int>& changes);

// The end of an episode extraction for the user: what was written beside which video (the
// video's name, then its new subtitles' names), then what was left out and why.
std::string EpisodeSummary(const pack::ExtractResult& result,
                           const std::vector<pack::FolderVideo>& videos,
                           const std::vector<EpisodeRow>& rows, bool packDeleted);

}  // namespace varneth
