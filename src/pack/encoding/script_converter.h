#pragma once
// The one platform seam of script conversion: OpenCC where it is built (Linux), our own
// DictionaryConverter over OpenCC's dictionaries where it is not (Windows). Each side keeps one
// converter per direction for the whole program, loaded on first use and shared by every thread
// without a lock; script_conversion.cpp cuts the text and hears cancels above it.
#include <string>
#include <string_view>

#include "pack/base/pack_error.h"
#include "pack/encoding/text_types.h"

namespace varneth::pack {

// Appends `run` converted to `out`. `run` is well-formed UTF-8 without a zero byte; `change` is
// not Keep. Unsupported when the converter or its data cannot be loaded.
PackError ConvertScriptRun(std::string_view run, ScriptChange change, std::string& out);

}  // namespace varneth::pack
