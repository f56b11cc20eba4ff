#pragma once
// Aligning a subtitle to the video's own text track (an English track of a WEB-DL or a BluRay).
// Our English lines (of an English or a bilingual subtitle) are matched to the track's lines by
// their words: a line found once in each, word for word, is an anchor. Exact anchors cannot be
// thrown off by "♪" lines or by the two files cutting their lines differently; lines that match
// nothing are simply not anchors. The map is fitted to the anchors as to the speech: each stretch
// of the frame rates tried, candidate offsets where anchors agree, splits by dynamic programming
// over the anchors in order, each earning more than a fixed penalty.
#include <cstdint>
#include <span>
#include <string>

#include "pack/subtitle/subtitle_document.h"
#include "pack/sync/sync_result.h"

namespace varneth::pack {

// A line of the video's text track as the media layer reads it: times in ms, text with its lines
// joined by '\n' (markup such as "<i>" or "{\an8}" may remain; it is taken off).
struct ReferenceCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string text;
};

SyncResult AlignToText(const SubtitleDocument& document, std::span<const ReferenceCue> reference);

// Whether enough of the subtitle's spoken lines are English to be anchors: without them the
// video's text track is not worth reading.
bool HasEnglishToAnchor(const SubtitleDocument& document);

// The words of an English line as anchors compare them: lower case, letters and digits, one
// space between words; "" when too short to be told from another line ("Yes.", "What?").
std::string AnchorKey(std::string_view text);

}  // namespace varneth::pack
