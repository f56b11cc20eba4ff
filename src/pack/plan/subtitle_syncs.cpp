/*
 * Picks which written subtitles are synchronised to which video, then runs those jobs in order
 * through the caller's function until cancelled says stop.
 */
#include "pack/plan/subtitle_syncs.h"

#include <algorithm>

#include "pack/subtitle/subtitle_kind.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {

std::vector<SubtitleSync> SubtitlesToSync(
    const ExtractResult& result, const std::filesystem::path& forVideo,
    const std::map<std::string, std::filesystem::path>& videoOfEntry) {
    std::vector<SubtitleSync> jobs;
    for (const WrittenFile& file : result.written) {
        // Text means no NotText note and a written name the conversion reads.
        const bool text = std::find(file.notes.begin(), file.notes.end(), FileNote::NotText) ==
                              file.notes.end() &&
                          IsConvertibleName(Utf8FromPath(file.file.filename()));
        if (!text)
            continue;  // a bitmap subtitle or an index has no lines to move
        // A named video takes every text subtitle; otherwise only files whose id videoOfEntry
        // pairs get a job.
        if (!forVideo.empty()) {
            jobs.push_back({file.file, forVideo});
        } else if (const auto video = videoOfEntry.find(ToString(file.id));
                   video != videoOfEntry.end()) {
            jobs.push_back({file.file, video->second});
        }
    }
    return jobs;
}

SubtitleSyncRun RunSubtitleSyncs(
    const std::vector<SubtitleSync>& jobs,
    const std::function<SyncReport(const SubtitleSync& job, std::size_t index)>& syncOne,
    const std::function<bool()>& cancelled) {
    SubtitleSyncRun run;
    // Checked before each job; one already started runs to its end.
    for (std::size_t i = 0; i < jobs.size() && !cancelled(); ++i)
        run.outcomes.push_back({jobs[i], syncOne(jobs[i], i)});
    // Asked again, so a cancel during the last job still marks the run cancelled.
    run.cancelled = cancelled();
    return run;
}

}  // namespace varneth::pack
