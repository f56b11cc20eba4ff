#pragma once
// One extraction as the pack window asks for it: the checked entries, each decoded with the
// encoding the user chose for it in the preview (or detected), written with the chosen options.
// Entries that share a source encoding go to the library together, one run after another on the
// same worker; the first error or a cancel ends the whole extraction. Runs on a worker: no Qt.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pack/extraction.h"

namespace varneth {

struct PackExtractionRequest {
    std::filesystem::path pack;
    std::vector<std::string> entries;                           // listed paths, at least one
    std::map<std::string, pack::TextEncoding> sourceEncodings;  // the user's choices, per entry
    pack::ExtractOptions options;  // everything else; entries and recode.source are filled here
};

pack::ExtractResult RunPackExtraction(const PackExtractionRequest& request);

// The short report at the end, for the user: the files written with their full paths, what was
// left out and why, and the error, if any. Empty when a cancel wrote nothing.
std::string ExtractionSummary(const pack::ExtractResult& result, bool packDeleted);

}  // namespace varneth
