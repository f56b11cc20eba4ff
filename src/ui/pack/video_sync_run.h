#pragma once
// The pack window's "按视频对齐" after an extraction: which written subtitles go to which video,
// the progress line while each is heard, and the summary of what each came to. Each subtitle is
// synchronised where it was written, in a capped child (pack::SyncInChild): a refused fit
// leaves it with the timing it was written with. Plain text from standard types: no Qt.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pack/plan/extract_result.h"
#include "pack/plan/sync_report.h"

namespace varneth {

struct VideoSyncJob {
    std::filesystem::path subtitle;  // as written
    std::filesystem::path video;
};

struct VideoSyncOutcome {
    VideoSyncJob job;
    pack::SyncReport report;
};

// The text subtitles written for a video: all of them for `forVideo`, else those whose entry
// (by its id as ToString writes it) `videoOfEntry` pairs with an episode. Bitmap subtitles and
// index files have no lines to move.
std::vector<VideoSyncJob> SyncJobsFor(
    const pack::ExtractResult& result, const std::filesystem::path& forVideo,
    const std::map<std::string, std::filesystem::path>& videoOfEntry);

// "正在分析视频声音…", with " 第3/12集" for a season.
std::string SyncProgressText(std::size_t index, std::size_t count);

// One line per subtitle: how it moved and how well it fits now, or why it kept its timing; for
// one film the first lines before and after too. `cancelled`: the rest were not heard.
std::string VideoSyncSummary(const std::vector<VideoSyncOutcome>& outcomes, std::size_t jobs,
                             bool cancelled);

}  // namespace varneth
