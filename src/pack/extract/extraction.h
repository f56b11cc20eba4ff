#pragma once
// Carries out an extraction plan (extraction_plan.h), treating the pack as hostile. Only regular
// files are written; nothing is overwritten unless asked; each file is written to a temporary name
// in its target folder and renamed into place only when complete, so a failure or a cancel leaves
// no partial file. Limits are counted on the bytes actually produced. The result names every file
// written (with a note where the text could not be converted faithfully), every entry left out
// and why, and the error that ended the run, if any; it says whether the extraction is complete.
#include <atomic>
#include <filesystem>
#include <functional>

#include "pack/plan/extract_result.h"
#include "pack/plan/extraction_plan.h"

namespace varneth::pack {

// Beside the options and the plan, never inside them: what only a running extraction needs.
// Every call comes on the extracting thread.
struct ExtractControl {
    const std::atomic<bool>* cancel = nullptr;             // may be set from another thread
    std::function<void(const ExtractProgress&)> progress;  // now and then
    // As each entry is begun, and as its file is renamed into place (before the next entry is
    // begun): whoever may lose the run before its end (a child process ended from outside) still
    // knows every file that is on disk, and which entry was under way.
    std::function<void(const PlannedEntry&)> entryBegun;
    std::function<void(const WrittenFile&)> fileWritten;
};

ExtractResult ExtractByPlan(const ExtractionPlan& plan, const ExtractControl& control = {});

// Lists the pack, guesses languages when a video is named, plans and carries the plan out.
ExtractResult ExtractPack(const std::filesystem::path& pack, const ExtractOptions& options,
                          const ExtractControl& control = {});

}  // namespace varneth::pack
