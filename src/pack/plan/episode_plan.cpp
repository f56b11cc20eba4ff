#include "pack/plan/episode_plan.h"

#include <algorithm>

#include "pack/base/name_parts.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {

namespace {

std::string_view LeftOutWords(UnpairedReason reason) {
    return reason == UnpairedReason::NameTooLong ? kNameTooLongDetail : UnpairedKey(reason);
}

// The subtitle of the pairing that a planned entry is, or -1: a subtitle file of the listing the
// pairing was made for, still written.
int SubtitleOf(const PlannedEntry& planned, const PackListing& index, const EpisodePairing& pairing,
               const PackEntry*& entry) {
    entry = planned.leftOut.ok() ? index.Find(planned.id) : nullptr;
    if (entry == nullptr || !entry->subtitle || entry->kind != EntryKind::File)
        return -1;
    const std::size_t place = std::size_t(entry - index.entries.data());
    const int i = place < pairing.subtitleAt.size() ? pairing.subtitleAt[place] : -1;
    // A pairing made for another listing pairs nothing here rather than the wrong entry.
    return i >= 0 && pairing.subtitles[std::size_t(i)].path == entry->path ? i : -1;
}

// The tag and the extension an entry is written with, as matching takes them.
void TakeNaming(SubtitleToPair& subtitle, const PackEntry& entry, const PlannedEntry& planned) {
    const std::string named = NameAfterConversion(entry, planned);
    subtitle.tag = std::string(TagText(planned.tag));
    subtitle.targetExtension =
        named != entry.path ? named.substr(named.rfind('.') + 1) : std::string();
}

}  // namespace

EpisodePairing PairWithVideos(const PackListing& index, std::vector<FolderVideo> videos) {
    EpisodePairing pairing;
    pairing.videos = std::move(videos);
    pairing.subtitleAt.assign(index.entries.size(), -1);
    for (std::size_t place = 0; place < index.entries.size(); ++place) {
        const PackEntry& entry = index.entries[place];
        if (!entry.subtitle || entry.kind != EntryKind::File || entry.encrypted)
            continue;
        pairing.subtitleAt[place] = static_cast<int>(pairing.subtitles.size());
        pairing.subtitles.push_back({ToString(entry.id), entry.path, {}, {}});
    }
    // Decided by the paths alone: the tags and extensions a choice gives come in at naming.
    pairing.decided = DecideEpisodes(pairing.subtitles, pairing.videos);
    return pairing;
}

EpisodePlan NameEpisodes(ExtractionPlan flat, const PackListing& index,
                         const EpisodePairing& pairing, NamingProfile profile,
                         const PairingChanges& changes) {
    const std::vector<FolderVideo>& videos = pairing.videos;
    const EpisodeDecisions& decided = pairing.decided;
    EpisodePlan out;
    out.plan = std::move(flat);
    std::vector<EpisodeRow> rows;
    std::vector<std::size_t> planPlace;  // by row
    // Named per video in the pack's order, as matching names them: a second subtitle of one
    // language for one video takes a number.
    std::vector<std::optional<VideoNamer>> namers(videos.size());
    for (std::size_t p = 0; p < out.plan.entries.size(); ++p) {
        PlannedEntry& planned = out.plan.entries[p];
        const PackEntry* entry = nullptr;
        const int found = SubtitleOf(planned, index, pairing, entry);
        if (found < 0) {
            // A chosen entry that is no subtitle has no episode: it is not written among the
            // videos.
            if (planned.leftOut.ok()) {
                planned.target.clear();
                planned.leftOut = {PackErrorKind::Unsupported,
                                   "not a subtitle: not paired with a video"};
            }
            continue;
        }
        const auto i = std::size_t(found);
        const EpisodeDecision& decision = decided.decisions[i];
        EpisodeRow& row = rows.emplace_back();
        planPlace.push_back(p);
        row.key = pairing.subtitles[i].entry;
        row.entry = entry->path;
        row.video = decision.video ? static_cast<int>(*decision.video) : kNoVideo;
        if (!decision.video)
            row.reason = decision.reason;
        if (const auto change = changes.find(row.key); change != changes.end() &&
                                                       change->second >= kNoVideo &&
                                                       change->second < int(videos.size())) {
            row.video = change->second;
            row.changed = true;
            row.reason.reset();
        }
        if (row.video == kNoVideo) {
            planned.target.clear();
            planned.leftOut = {PackErrorKind::NotFound,
                               row.reason ? "not paired: " + std::string(LeftOutWords(*row.reason))
                                          : std::string("not paired: cleared by the user")};
            continue;
        }
        std::optional<VideoNamer>& namer = namers[std::size_t(row.video)];
        if (!namer)
            namer.emplace(videos[std::size_t(row.video)].path, profile);
        SubtitleToPair named;
        TakeNaming(named, *entry, planned);
        const std::filesystem::path target = namer->TargetFor(
            NamingPathOf(decided.namingPaths[i], named.targetExtension), planned.tag);
        if (!NameFitsTheSystem(target.filename())) {
            row.reason = UnpairedReason::NameTooLong;
            row.video = kNoVideo;
            planned.target.clear();
            planned.leftOut = {PackErrorKind::NotFound,
                               "not paired: " + std::string(LeftOutWords(*row.reason))};
            continue;
        }
        planned.target = row.target = target;
    }

    std::vector<std::vector<std::size_t>> perVideo(videos.size());
    std::vector<std::size_t> unpaired;
    for (std::size_t r = 0; r < rows.size(); ++r)
        (rows[r].video == kNoVideo ? unpaired : perVideo[std::size_t(rows[r].video)]).push_back(r);
    // A pack may list E11 before E3; the user looks for a name as they count.
    std::stable_sort(unpaired.begin(), unpaired.end(), [&](std::size_t a, std::size_t b) {
        return NaturalLess(rows[a].entry, rows[b].entry);
    });
    out.rows.reserve(rows.size());
    for (const std::vector<std::size_t>& list : perVideo)
        for (const std::size_t r : list)
            out.rows.push_back(std::move(rows[r]));
    for (const std::size_t r : unpaired)
        out.rows.push_back(std::move(rows[r]));
    return out;
}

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
    ExtractionPlan flat = MakePlan(pack, index, every, tags);
    const FolderVideos listed = ListFolderVideos(folder);
    if (listed.error != FolderError::None) {
        EpisodePlan failed;
        failed.plan = flat;
        failed.plan.entries.clear();
        failed.match.error = listed.error;
        return failed;
    }
    const EpisodePairing pairing = PairWithVideos(index, listed.videos);
    // The report's match names with the tags and extensions of this plan.
    std::vector<SubtitleToPair> subtitles = pairing.subtitles;
    for (const PlannedEntry& planned : flat.entries) {
        const PackEntry* entry = nullptr;
        if (const int i = SubtitleOf(planned, index, pairing, entry); i >= 0)
            TakeNaming(subtitles[std::size_t(i)], *entry, planned);
    }
    EpisodePlan out = NameEpisodes(std::move(flat), index, pairing, options.tags, {});
    out.match = MatchFromDecisions(subtitles, pairing.videos, pairing.decided, options.tags);
    return out;
}

}  // namespace varneth::pack
