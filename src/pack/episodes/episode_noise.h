#pragma once
// The noise of release names, dropped before any episode is read: years ("2021", "(2022)"),
// resolutions (480p to 2160p, 4K, 1920x1080), codecs and audio (x264, H.265, HEVC, AAC, DDP5.1,
// E-AC-3, 10bit), CRC32 hashes ("[1F5578AC]"), versions ("05v2") and the copy suffix " (1)".
// Each of them holds numbers that a loose form would otherwise take for the episode.
#include <string>
#include <string_view>

namespace varneth::pack {

// The last part of the name, without a known video or subtitle extension, full-width digits made
// ASCII, ASCII letters in lower case, and the noise left out.
std::string CleanEpisodeName(std::string_view utf8Name);

}  // namespace varneth::pack
