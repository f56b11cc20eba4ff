#pragma once
// The end of an extraction as the pack window tells it: the files written with their full paths
// (and a note where the text could not be converted faithfully), what was left out and why, and
// the error, if any. Plain text from standard types: no Qt.
#include <string>

#include "pack/plan/extract_result.h"

namespace varneth {

// Empty when a cancel wrote nothing.
std::string ExtractionSummary(const pack::ExtractResult& result, bool packDeleted);

// The Chinese words for a note on a written file.
std::string_view NoteWords(pack::FileNote note);

}  // namespace varneth
