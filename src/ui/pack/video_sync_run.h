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
#include "pack/plan/subtitle_syncs.h"
#include "pack/plan/sync_report.h"

namespace varneth {

// Which subtitle goes to which video, and the run over them, are the pack wing's
// (pack/plan/subtitle_syncs.h), shared with the tool.
using VideoSyncJob = pack::SubtitleSync;
using VideoSyncOutcome = pack::SubtitleSyncOutcome;

// "正在分析视频声音…", with " 第 3/12 集" for a season, " 字幕 3/8" where videos have several.
std::string SyncProgressText(const std::vector<VideoSyncJob>& jobs, std::size_t index);
// The whole run's share done, in thousandths: job `index` of `count` heard to `positionMs` of
// `durationMs` (0 when its length is not known yet).
int SyncRunPermille(std::size_t index, std::size_t count, std::int64_t positionMs,
                    std::int64_t durationMs);

// A row of the summary list: one subtitle, what it came to, by how much, how sure, and why.
struct SyncSummaryRow {
    std::size_t outcome = 0;  // its index among the outcomes
    std::string subtitle;     // the file's name
    std::string result;       // "已对齐", "保持原时间", "已按最可能的调整"
    std::string move;    // "提前 2.50 秒，帧率 25:23.976"; for a refusal, the best map found
    std::string sure;    // "2.1 倍" (how far the map stands above the next), or empty
    std::string reason;  // why it kept its timing, or what it was aligned by
    bool refused = false;
    bool canApplyAnyway = false;  // refused with a map found that the user may still want
};
// The rows, refusals first, each group in the order of the run.
std::vector<SyncSummaryRow> SyncSummaryRows(const std::vector<VideoSyncOutcome>& outcomes);

// One line per subtitle: how it moved and how well it fits now, or why it kept its timing; for
// one film the first lines before and after too. `cancelled`: the rest were not heard.
std::string VideoSyncSummary(const std::vector<VideoSyncOutcome>& outcomes, std::size_t jobs,
                             bool cancelled);

}  // namespace varneth
