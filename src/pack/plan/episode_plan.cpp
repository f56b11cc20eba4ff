#include "pack/plan/episode_plan.h"

#include <map>

namespace varneth::pack {

EpisodePlan PlanEpisodes(const std::filesystem::path& pack, const PackListing& index,
                         const std::vector<LanguageTag>& tags, const std::filesystem::path& folder,
                         const ExtractOptions& options) {
    // Every subtitle planned as for a folder first: conversion, tag after a script change, and
    // the entries left out (encrypted, a nested pack unread). The pairing then sets the targets.
    ExtractOptions every = options;
    every.targetFolder = folder;
    every.forVideo.clear();
    every.entries.clear();
    every.ids.clear();
    every.keepFolders = false;
    EpisodePlan out;
    out.plan = MakePlan(pack, index, every, tags);

    std::vector<SubtitleToPair> subtitles;
    std::map<std::string, PlannedEntry*> byKey;
    for (PlannedEntry& planned : out.plan.entries) {
        const PackEntry* entry = index.Find(planned.id);
        if (!planned.leftOut.ok() || entry == nullptr || !entry->subtitle) {
            continue;
        }
        const std::string key = ToString(planned.id);
        const std::string named = NameAfterConversion(*entry, planned);
        const bool newExtension = named != entry->path;
        subtitles.push_back({key, entry->path, std::string(TagText(planned.tag)),
                             newExtension ? named.substr(named.rfind('.') + 1) : std::string()});
        byKey.emplace(key, &planned);
    }
    out.match = MatchEpisodes(subtitles, folder, options.tags);
    if (out.match.error != FolderError::None) {
        out.plan.entries.clear();
        return out;
    }
    for (const EpisodePair& pair : out.match.pairs) {
        byKey.at(pair.entry)->target = pair.target;
    }
    for (const UnpairedSubtitle& unpaired : out.match.unpaired) {
        PlannedEntry& planned = *byKey.at(unpaired.entry);
        planned.target.clear();
        planned.leftOut = {PackErrorKind::NotFound,
                           "not paired: " + std::string(UnpairedMessage(unpaired.reason))};
    }
    return out;
}

}  // namespace varneth::pack
