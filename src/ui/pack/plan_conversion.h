#pragma once
// The window's subtitle conversion (format, one language, time) put into a plan made by MakePlan:
// every text subtitle chosen carries it, is tagged for the language it keeps, and is named .srt
// when it becomes SRT. Bitmaps and index files are left as they are. Plain standard types: no Qt.
#include <map>

#include "pack/extraction_plan.h"

namespace varneth {

// `sourceEncodings` are the user's readings of single entries, as MakePlan takes them.
void ApplySubtitleConversion(pack::ExtractionPlan& plan, const pack::PackListing& index,
                             const pack::SubtitleConversion& conversion,
                             const std::map<pack::EntryId, pack::TextEncoding>& sourceEncodings,
                             const std::filesystem::path& forVideo);

// The name an entry is given a target by: its own, with ".srt" when it is written as SRT.
std::string NamingPath(const pack::PlannedEntry& entry);

// The tag of a subtitle that keeps only one of its languages.
pack::LanguageTag TagAfterLines(pack::LanguageTag tag, pack::LineChoice lines);

}  // namespace varneth
