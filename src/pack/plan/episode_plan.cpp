#include "pack/plan/episode_plan.h"

#include <unordered_map>

#include "pack/system/utf8_path.h"

namespace varneth::pack {

// The subtitles and videos a pairing was decided for, and the decision.
class EpisodeReading {
  public:
    std::vector<SubtitleToPair> subtitles;
    std::vector<std::filesystem::path> videos;
    EpisodeDecisions decided;

    [[nodiscard]] bool SameSet(const std::vector<SubtitleToPair>& others,
                               const std::vector<FolderVideo>& otherVideos) const {
        if (others.size() != subtitles.size() || otherVideos.size() != videos.size())
            return false;
        for (std::size_t i = 0; i < others.size(); ++i)
            if (others[i].entry != subtitles[i].entry || others[i].path != subtitles[i].path)
                return false;
        for (std::size_t v = 0; v < videos.size(); ++v)
            if (otherVideos[v].path != videos[v])
                return false;
        return true;
    }
};

namespace {

std::string_view LeftOutWords(UnpairedReason reason) {
    return reason == UnpairedReason::NameTooLong ? kNameTooLongDetail : UnpairedKey(reason);
}

}  // namespace

EpisodePlan PairPlannedEntries(ExtractionPlan flat, const PackListing& index,
                               const std::vector<FolderVideo>& videos, NamingProfile profile,
                               const PairingChanges& changes,
                               std::shared_ptr<const EpisodeReading>* reading) {
    // The subtitles to pair, by their place in the flat plan.
    std::vector<SubtitleToPair> subtitles;
    std::vector<std::size_t> planPlace;
    for (std::size_t p = 0; p < flat.entries.size(); ++p) {
        const PlannedEntry& planned = flat.entries[p];
        const PackEntry* entry = planned.leftOut.ok() ? index.Find(planned.id) : nullptr;
        if (entry == nullptr || !entry->subtitle || entry->kind != EntryKind::File)
            continue;
        const std::string named = NameAfterConversion(*entry, planned);
        const bool newExtension = named != entry->path;
        subtitles.push_back({ToString(planned.id), entry->path, std::string(TagText(planned.tag)),
                             newExtension ? named.substr(named.rfind('.') + 1) : std::string()});
        planPlace.push_back(p);
    }
    std::shared_ptr<const EpisodeReading> kept = reading ? *reading : nullptr;
    if (!kept || !kept->SameSet(subtitles, videos)) {
        auto made = std::make_shared<EpisodeReading>();
        made->decided = DecideEpisodes(subtitles, videos);
        made->subtitles = subtitles;
        for (const FolderVideo& video : videos)
            made->videos.push_back(video.path);
        kept = std::move(made);
        if (reading)
            *reading = kept;
    }
    const EpisodeDecisions& decided = kept->decided;

    EpisodePlan out;
    out.plan = std::move(flat);
    std::vector<EpisodeRow> rows(subtitles.size());
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        EpisodeRow& row = rows[i];
        row.key = subtitles[i].entry;
        row.entry = subtitles[i].path;
        const EpisodeDecision& decision = decided.decisions[i];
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
    }

    // Named per video in the pack's order, as matching names them: a second subtitle of one
    // language for one video takes a number.
    std::unordered_map<int, VideoNamer> namers;
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        EpisodeRow& row = rows[i];
        PlannedEntry& planned = out.plan.entries[planPlace[i]];
        if (row.video == kNoVideo) {
            planned.target.clear();
            planned.leftOut = {PackErrorKind::NotFound,
                               row.reason ? "not paired: " + std::string(LeftOutWords(*row.reason))
                                          : std::string("not paired: cleared by the user")};
            continue;
        }
        VideoNamer& namer =
            namers.try_emplace(row.video, videos[std::size_t(row.video)].path, profile)
                .first->second;
        const std::filesystem::path target = namer.TargetFor(
            NamingPathOf(decided.namingPaths[i], subtitles[i].targetExtension), planned.tag);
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
    // A chosen entry that is no subtitle has no episode: it is not written among the videos.
    std::vector<bool> isSubtitle(out.plan.entries.size(), false);
    for (const std::size_t p : planPlace)
        isSubtitle[p] = true;
    for (std::size_t p = 0; p < out.plan.entries.size(); ++p) {
        PlannedEntry& planned = out.plan.entries[p];
        if (!isSubtitle[p] && planned.leftOut.ok()) {
            planned.target.clear();
            planned.leftOut = {PackErrorKind::Unsupported,
                               "not a subtitle: not paired with a video"};
        }
    }

    std::vector<std::vector<std::size_t>> perVideo(videos.size());
    std::vector<std::size_t> unpaired;
    for (std::size_t i = 0; i < rows.size(); ++i)
        (rows[i].video == kNoVideo ? unpaired : perVideo[std::size_t(rows[i].video)]).push_back(i);
    out.rows.reserve(rows.size());
    for (const std::vector<std::size_t>& list : perVideo)
        for (const std::size_t i : list)
            out.rows.push_back(std::move(rows[i]));
    for (const std::size_t i : unpaired)
        out.rows.push_back(std::move(rows[i]));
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
    std::shared_ptr<const EpisodeReading> reading;
    EpisodePlan out =
        PairPlannedEntries(std::move(flat), index, listed.videos, options.tags, {}, &reading);
    out.match =
        MatchFromDecisions(reading->subtitles, listed.videos, reading->decided, options.tags);
    return out;
}

}  // namespace varneth::pack
