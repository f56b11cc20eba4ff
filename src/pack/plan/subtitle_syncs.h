#pragma once
// Which written subtitle is moved onto which video after an extraction, and the run that hears
// each in turn: one rule and one loop for the window and the tool alike. How one subtitle is
// synchronised is the caller's (a capped child for the window, the tool's own process), and so
// is what it shows while it runs; the run only keeps the order, the cancel and the outcomes.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pack/plan/extract_result.h"
#include "pack/plan/sync_report.h"

namespace varneth::pack {

struct SubtitleSync {
    std::filesystem::path subtitle;  // as written
    std::filesystem::path video;
};

struct SubtitleSyncOutcome {
    SubtitleSync job;
    SyncReport report;
};

// The text subtitles written for a video: all of them for `forVideo`, else those whose entry
// (by its id as ToString writes it) `videoOfEntry` pairs with an episode. Bitmap subtitles and
// index files have no lines to move.
std::vector<SubtitleSync> SubtitlesToSync(
    const ExtractResult& result, const std::filesystem::path& forVideo,
    const std::map<std::string, std::filesystem::path>& videoOfEntry);

struct SubtitleSyncRun {
    std::vector<SubtitleSyncOutcome> outcomes;  // in the jobs' order, those heard
    bool cancelled = false;                     // the rest were not heard
};

// Each job in turn through `syncOne` (given its index), until `cancelled` says stop.
SubtitleSyncRun RunSubtitleSyncs(
    const std::vector<SubtitleSync>& jobs,
    const std::function<SyncReport(const SubtitleSync& job, std::size_t index)>& syncOne,
    const std::function<bool()>& cancelled);

}  // namespace varneth::pack
