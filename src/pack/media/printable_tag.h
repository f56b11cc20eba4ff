#pragma once
// A string from a video's metadata or a cue's text made safe to show and to write into JSON:
// well-formed UTF-8 (anything else becomes U+FFFD), no control characters but the line breaks a
// cue may keep, and no longer than `limit` bytes (cut on a character boundary).
#include <cstddef>
#include <string>
#include <string_view>

namespace varneth::pack::media {

std::string PrintableTag(std::string_view raw, std::size_t limit, bool keepLineBreaks = false);

}  // namespace varneth::pack::media
