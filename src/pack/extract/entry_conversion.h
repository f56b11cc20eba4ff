#pragma once
// The text of one extracted subtitle turned into the bytes written: decoded, converted (format,
// one language, time), re-encoded and its script changed, as its planned Conversion says, with
// every note the user should read. Extraction holds the text whole only below the size
// IsRecodedWhole allows; this is the step between reading it and writing it.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "pack/plan/extract_result.h"
#include "pack/plan/extraction_plan.h"

namespace varneth::pack {

struct ConvertedEntry {
    std::string bytes;
    std::vector<FileNote> notes;
    std::vector<std::string> remarks;  // the conversion's own notes, English
    bool isSrt = false;                // what is written is SRT; read only when SRT was asked
    PackError error;                   // Cancelled, or Unsupported when a converter is missing
};

ConvertedEntry ConvertEntryText(std::string_view original, const Conversion& conversion,
                                const std::atomic<bool>* cancel);

}  // namespace varneth::pack
