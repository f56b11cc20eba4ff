#pragma once
// A season pack planned onto a folder of episodes: every subtitle of the pack paired with the
// video of its episode (episode_matching.h), the user's own pairings laid over that, and each
// subtitle still paired planned to land beside its video as "<video stem>.<tag>.<ext>", converted
// as the options say. The match and one row per subtitle come back beside the plan, for showing
// pairs, unpaired subtitles with their reasons and videos without a subtitle. A subtitle left
// unpaired is in the plan too, left out with its reason, so that nothing vanishes without a word.
//
// The window plans again on every choice the user makes while the table shows, with thousands of
// entries. Which video a subtitle goes to depends on the names alone, so it is decided once per
// pack and folder (EpisodePairing), on a worker; a choice then only names again: a pass over the
// chosen entries with lookups by place, never a scan of the pack or of the videos per entry.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pack/episodes/episode_matching.h"
#include "pack/plan/extraction_plan.h"

namespace varneth::pack {

inline constexpr int kNoVideo = -1;

// One subtitle as the table shows it.
struct EpisodeRow {
    std::string key;                       // the entry's id as ToString writes it
    std::string entry;                     // its path in the pack
    int video = kNoVideo;                  // into the videos; kNoVideo: not written
    std::optional<UnpairedReason> reason;  // why it is not written; none when the user cleared it
    bool changed = false;                  // the user chose this pairing
    std::filesystem::path target;
    bool operator==(const EpisodeRow&) const = default;
};

// The user's own pairings, by the entry's key: a video's index, or kNoVideo for none.
using PairingChanges = std::map<std::string, int>;

struct EpisodePlan {
    ExtractionPlan plan;  // its folder is the videos' folder
    EpisodeMatch match;   // as matching made it, before the user's changes
    // By video, each in the pack's order; then the unpaired, as a person reads their names
    // (E2 before E10).
    std::vector<EpisodeRow> rows;
};

// `tags` as GuessEntryLanguages gives them; `options` gives the conversion, the naming profile,
// overwrite and limits (its targets, chosen entries and keepFolders are not read): every subtitle
// of the pack is planned. A folder that cannot be read gives match.error and a plan without
// entries.
EpisodePlan PlanEpisodes(const std::filesystem::path& pack, const PackListing& index,
                         const std::vector<LanguageTag>& tags, const std::filesystem::path& folder,
                         const ExtractOptions& options);

// Every subtitle of one pack that can be written (a file, not encrypted) paired with one folder's
// videos: made once when either changes, then shared, read-only, by every naming that follows.
struct EpisodePairing {
    std::vector<FolderVideo> videos;
    std::vector<SubtitleToPair> subtitles;  // in the pack's order; keys as ToString writes ids
    std::vector<int> subtitleAt;            // by the entry's place in the listing; -1: none
    EpisodeDecisions decided;               // by subtitle
};
EpisodePairing PairWithVideos(const PackListing& index, std::vector<FolderVideo> videos);

// `flat` is planned for the videos' folder with its conversions in place (MakePlan), from the
// listing `pairing` was made for; its subtitles are named beside their videos with the tags of
// `profile`, the user's `changes` laid over the pairing.
EpisodePlan NameEpisodes(ExtractionPlan flat, const PackListing& index,
                         const EpisodePairing& pairing, NamingProfile profile,
                         const PairingChanges& changes);

}  // namespace varneth::pack
