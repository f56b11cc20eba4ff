#pragma once
// Simplified and traditional Chinese: converting between them with OpenCC, and telling which one
// a text is written in. OpenCC's converters load their dictionaries slowly, so there is one per
// direction for the whole program, opened on first use and shared by every thread without a lock.
#include <cstddef>
#include <string>
#include <string_view>

#include "pack/pack_error.h"
#include "pack/subtitle_text.h"

namespace varneth::pack {

struct ScriptConversion {
    std::string utf8;
    PackError error;  // Unsupported when OpenCC or its data cannot be loaded
};

// `utf8` must be well-formed; Keep returns it as it is.
ScriptConversion ConvertScript(std::string_view utf8, ScriptChange change);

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
