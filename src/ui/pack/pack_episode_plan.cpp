#include "ui/pack/pack_episode_plan.h"

#include "ui/pack/pack_extraction_run.h"
#include "ui/pack/plan_conversion.h"

namespace varneth {

namespace {

bool IsSubtitle(const pack::PackListing& index, const pack::EntryId& id) {
    for (const pack::PackEntry& entry : index.entries) {
        if (entry.id == id)
            return entry.subtitle && entry.kind == pack::EntryKind::File;
    }
    return false;
}

}  // namespace

EpisodePlan PlanEpisodes(const pack::ExtractionPlan& flat, const pack::PackListing& index,
                         const std::vector<pack::FolderVideo>& videos,
                         const std::map<std::string, int>& changes) {
    std::vector<pack::SubtitleToPair> subtitles;
    std::map<std::string, const pack::PlannedEntry*> planned;
    for (const pack::PlannedEntry& entry : flat.entries) {
        if (!entry.leftOut.ok() || !IsSubtitle(index, entry.id))
            continue;
        const std::string key = pack::ToString(entry.id);
        planned.emplace(key, &entry);
        subtitles.push_back({key, NamingPath(entry), std::string(pack::TagText(entry.tag))});
    }
    const pack::EpisodeMatch match = pack::PairEpisodes(subtitles, videos);

    std::map<std::filesystem::path, int> videoIndex;
    for (std::size_t v = 0; v < videos.size(); ++v)
        videoIndex.emplace(videos[v].path, static_cast<int>(v));
    std::map<std::string, EpisodeRow> byKey;
    for (const pack::EpisodePair& pair : match.pairs) {
        EpisodeRow& row = byKey[pair.entry];
        row.key = pair.entry;
        row.entry = planned[pair.entry]->entry;
        row.video = videoIndex.at(pair.video.path);
    }
    for (const pack::UnpairedSubtitle& unpaired : match.unpaired) {
        EpisodeRow& row = byKey[unpaired.entry];
        row.key = unpaired.entry;
        row.entry = planned[unpaired.entry]->entry;
        row.reason = unpaired.reason;
    }
    for (const auto& [key, video] : changes) {
        const auto row = byKey.find(key);
        if (row == byKey.end() || video < kNoVideo || video >= static_cast<int>(videos.size()))
            continue;
        row->second.video = video;
        row->second.changed = true;
    }

    // Named per video in the pack's order, as MatchEpisodes names them: a second subtitle of one
    // language for one video takes ".2".
    EpisodePlan result;
    result.plan = flat;
    result.plan.entries.clear();
    std::map<int, pack::VideoNamer> namers;
    for (const pack::PlannedEntry& entry : flat.entries) {
        const auto row = byKey.find(pack::ToString(entry.id));
        if (row == byKey.end()) {
            if (!entry.leftOut.ok())
                result.plan.entries.push_back(entry);  // reported, as a flat extraction would
            continue;
        }
        if (row->second.video == kNoVideo)
            continue;
        pack::PlannedEntry paired = entry;
        pack::VideoNamer& namer =
            namers.try_emplace(row->second.video, videos[std::size_t(row->second.video)].path)
                .first->second;
        paired.target = namer.TargetFor(NamingPath(entry), entry.tag);
        row->second.target = paired.target;
        result.plan.entries.push_back(std::move(paired));
    }
    for (std::size_t v = 0; v < videos.size(); ++v) {
        for (const auto& [key, row] : byKey) {
            if (row.video == static_cast<int>(v))
                result.rows.push_back(row);
        }
    }
    for (const auto& [key, row] : byKey) {
        if (row.video == kNoVideo)
            result.rows.push_back(row);
    }
    return result;
}

std::string EpisodeSummary(const pack::ExtractResult& result,
                           const std::vector<pack::FolderVideo>& videos,
                           const std::vector<EpisodeRow>& rows, bool packDeleted) {
    // The written files go under their videos; errors and what was left out read as in a plain
    // extraction's summary.
    pack::ExtractResult rest = result;
    rest.written.clear();
    std::string text;
    if (!result.written.empty()) {
        std::map<std::string, int> videoOf;
        for (const EpisodeRow& row : rows)
            videoOf[row.key] = row.video;
        const bool cancelled = result.error.kind == pack::PackErrorKind::Cancelled;
        if (!result.error.ok() && !cancelled)
            text += std::string(pack::UserMessage(result.error.kind)) + "\n\n";
        text += cancelled || !result.error.ok() ? "解压中止前已写入 " : "已解压 ";
        text += std::to_string(result.written.size()) + " 个文件，保存在视频旁边：\n";
        for (std::size_t v = 0; v < videos.size(); ++v) {
            std::string lines;
            for (const pack::WrittenFile& file : result.written) {
                const auto found = videoOf.find(pack::ToString(file.id));
                if (found == videoOf.end() || found->second != static_cast<int>(v))
                    continue;
                lines += "　" + pack::DisplayName(file.file.filename());
                for (const pack::FileNote note : file.notes)
                    lines += "（" + std::string(NoteWords(note)) + "）";
                lines += '\n';
            }
            if (!lines.empty())
                text += videos[v].name + "\n" + lines;
        }
        rest.error = {};
    }
    std::string tail = ExtractionSummary(rest, packDeleted);
    const std::string_view nothing = "没有写入任何文件。";
    if (!result.written.empty() && tail.rfind(nothing, 0) == 0)
        tail.erase(0, nothing.size());
    text += tail;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace varneth
