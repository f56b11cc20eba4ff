#pragma once
// Which cues carry speech, for the fit: a line that is sung, captions a sound or shows a sign is
// no evidence of where speech is, so it stays out of the fit and moves with the map. Decided from
// what the file says: "♪" lyrics, a line wholly in brackets ("[音乐]", "（笑声）", "(door slams)"),
// an ASS file's signs, effects and karaoke (as dialogue-only decides them) and its song styles
// (OP, ED, Song...). Comment events are never cues.
#include <string>
#include <string_view>
#include <vector>

#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

// Parallel to document.cues: 1 where the cue is spoken dialogue. Dropped cues are 0.
std::vector<char> SpokenCues(const SubtitleDocument& document);

// The cue's text as plain lines joined by '\n', without the format's markup.
std::string PlainCueText(const SubtitleCue& cue, CueFormat format);

}  // namespace varneth::pack
