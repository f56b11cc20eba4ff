/*
 * Turns an episode extraction's result into the text the user reads at its end. Rows map each
 * entry id to a video; written files are grouped under their video's name, and the rest goes to
 * ExtractionSummary with the files, an error already shown and the skipped entries of unpaired
 * rows taken out.
 */
#include "ui/pack/pack_episode_plan.h"

#include <unordered_map>

#include "ui/pack/pack_extraction_run.h"

namespace varneth {

std::string EpisodeSummary(const pack::ExtractResult& result,
                           const std::vector<pack::FolderVideo>& videos,
                           const std::vector<EpisodeRow>& rows, bool packDeleted) {
    // The written files go under their videos; errors and what was left out read as in a plain
    // extraction's summary.
    std::unordered_map<std::string, int> videoOf;
    for (const EpisodeRow& row : rows)
        videoOf[row.key] = row.video;
    // The unpaired were shown with their reasons in the table, and the pack is kept for them.
    pack::ExtractResult rest = result;
    rest.written.clear();
    // Only skips whose row has no video are dropped; a skipped id with no row at all stays in the
    // summary.
    std::erase_if(rest.skipped, [&](const pack::SkippedEntry& skipped) {
        const auto found = videoOf.find(pack::ToString(skipped.id));
        return found != videoOf.end() && found->second == kNoVideo;
    });
    std::string text;
    if (!result.written.empty()) {
        const bool cancelled = result.error.kind == pack::PackErrorKind::Cancelled;
        if (!result.error.ok() && !cancelled)
            text += std::string(pack::UserMessage(result.error.kind)) + "\n\n";
        text += cancelled || !result.error.ok() ? "解压中止前已写入 " : "已解压 ";
        text += std::to_string(result.written.size()) + " 个文件，保存在视频旁边：\n";
        // One block per video, printed in the folder's order rather than the order the files were
        // written.
        std::vector<std::string> linesOf(videos.size());
        for (const pack::WrittenFile& file : result.written) {
            const auto found = videoOf.find(pack::ToString(file.id));
            // Such a file still counts in the total above, but is listed under no video.
            if (found == videoOf.end() || found->second < 0 ||
                found->second >= static_cast<int>(videos.size()))
                continue;
            std::string& lines = linesOf[std::size_t(found->second)];
            lines += "　" + pack::DisplayName(file.file.filename());
            for (const pack::FileNote note : file.notes)
                lines += "（" + std::string(NoteWords(note)) + "）";
            lines += '\n';
        }
        for (std::size_t v = 0; v < videos.size(); ++v)
            if (!linesOf[v].empty())
                text += videos[v].name + "\n" + linesOf[v];
        // The error was already shown above the list, so the tail must not repeat it.
        rest.error = {};
    }
    std::string tail = ExtractionSummary(rest, packDeleted);
    const std::string_view nothing = "没有写入任何文件。";
    // rfind at 0 tests for a prefix: with files written, a "nothing written" opening would
    // contradict the list.
    if (!result.written.empty() && tail.rfind(nothing, 0) == 0)
        tail.erase(0, nothing.size());
    text += tail;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace varneth
