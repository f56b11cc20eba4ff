#pragma once
// The options of `extract` that say how every subtitle written is converted: --encoding,
// --script, --format, --lines, --shift, --fps and --tags, read into the extraction's options.
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "pack/plan/extraction_plan.h"

namespace varneth::pack::tool {

// The option names, for Parse.
const std::vector<std::string_view>& ConversionFlags();

// Fills `options` from the parsed command line; false with `error` set on a value not understood.
bool ReadConversion(const Parsed& parsed, ExtractOptions& options, std::string& error);

}  // namespace varneth::pack::tool
