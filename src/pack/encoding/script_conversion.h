#pragma once
// Simplified and traditional Chinese: converting between them with OpenCC's dictionaries, and
// telling which one a text is written in. The converters load their dictionaries slowly, so there
// is one per direction for the whole program, opened on first use and shared by every thread
// without a lock (script_converter.h).
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "pack/base/pack_error.h"
#include "pack/encoding/text_types.h"

namespace varneth::pack {

struct ScriptConversion {
    std::string utf8;
    PackError error;  // Unsupported when the converter or its data cannot be loaded; Cancelled
};

// `utf8` must be well-formed; Keep returns it as it is. Converted a piece at a time, cut at line
// ends; a raised `cancel` is heard between two pieces and leaves utf8 empty.
ScriptConversion ConvertScript(std::string_view utf8, ScriptChange change,
                               const std::atomic<bool>* cancel = nullptr);

struct ScriptCounts {
    std::size_t han = 0;          // CJK ideographs
    std::size_t simplified = 0;   // ... that traditional text writes otherwise
    std::size_t traditional = 0;  // ... that simplified text writes otherwise
};

ScriptCounts CountScript(std::string_view utf8);
Script ScriptFromCounts(const ScriptCounts& counts);
inline Script DetectScript(std::string_view utf8) {
    return ScriptFromCounts(CountScript(utf8));
}

}  // namespace varneth::pack
