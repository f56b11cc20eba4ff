#pragma once
// The pack window's work in a capped child of varneth-pack: the index with its language guesses,
// one entry's first bytes for the preview, and the extraction of a plan made in the window. Each
// call blocks its (worker) thread until the child has ended; a cancel ends the child at once. A
// pack that reaches a cap ends as PackErrorKind TooCostly, never as the program's end.
#include <functional>
#include <string>
#include <vector>

#include "pack/base/entry_bytes.h"
#include "pack/base/pack_entry.h"
#include "pack/child/pack_process.h"
#include "pack/naming/video_naming.h"
#include "pack/plan/extract_result.h"
#include "pack/plan/extraction_plan.h"
#include "pack/plan/sync_report.h"

namespace varneth::pack {

struct PackIndex {
    pack::PackListing listing;  // its error says what ended the listing, a cap included
    std::vector<pack::LanguageTag> languages;  // one per entry of the listing
};

// `varneth-pack languages PACK`.
PackIndex IndexPackInChild(const std::filesystem::path& pack, const PackToolRun& run,
                           const platform::ChildCancel* cancel = nullptr);

// `varneth-pack read PACK --id ID --max-bytes N`.
pack::EntryBytes ReadEntryInChild(const std::filesystem::path& pack, const pack::EntryId& id,
                                  std::uint64_t maxBytes, const PackToolRun& run,
                                  const platform::ChildCancel* cancel = nullptr);

// `varneth-pack run-plan PLAN.json --progress-json`, the plan written to a temporary file that
// is removed afterwards. `onProgress` runs on the calling thread, also as each file is written.
// A child ended by a cap, a cancel or a crash leaves the files it completed in place, and its
// result names every one of them (child_extraction_record.h) and says why it ended.
pack::ExtractResult ExtractInChild(
    const pack::ExtractionPlan& plan, const PackToolRun& run,
    const platform::ChildCancel* cancel = nullptr,
    const std::function<void(const pack::ExtractProgress&)>& onProgress = {});

// One subtitle moved onto its video in place: `varneth-pack video-length VIDEO` (look caps) for the
// caps, then `varneth-pack sync --json --progress-json SUBTITLE VIDEO --to SUBTITLE --overwrite`
// under caps scaled to the video's length. A refused fit leaves the subtitle as it was. A child
// ended by a cap, a cancel or a crash reports that as its error, with the user's words.
// `onProgress` gets milliseconds of the video heard, of its length (0 when unknown).
pack::SyncReport SyncInChild(
    const std::filesystem::path& subtitle, const std::filesystem::path& video,
    const PackToolRun& tool, const platform::ChildCancel* cancel = nullptr,
    const std::function<void(std::int64_t positionMs, std::int64_t durationMs)>& onProgress = {});

}  // namespace varneth::pack
