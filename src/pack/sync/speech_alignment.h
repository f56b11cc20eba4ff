#pragma once
// Aligning a subtitle to the speech detected in its video. The evidence of a map is counted per
// cue and above chance: its start on a phrase onset, its end on a phrase end where a pause follows
// it, and, weighed lightly, its time on speech. In dense speech (a reading, a talk) the starts and
// pauses carry the timing alone; in sparse speech the time on speech helps.
// - Every stretch among 23.976, 24, 25, 29.97 and 30 (and none) is tried over ±10 minutes by FFT
//   cross-correlation of the cues' boundaries with the video's.
// - Splits: the strongest peaks are candidate offsets; dynamic programming over the cues in order
//   gives each cue one, every change of offset earning more than a fixed penalty. Each piece's
//   offset is then refined on its own cues. The stretch is taken only when its map, splits
//   included, explains the cues clearly better than the best map without it.
// - Refused unless the chosen map stands clearly above the best other map (another offset, another
//   stretch, the timing as it is), with enough evidence; left as it is when the map found moves no
//   cue start by more than 100 ms. A refused result still holds the best map found.
#include <cstdint>
#include <span>

#include "pack/subtitle/subtitle_document.h"
#include "pack/sync/sync_result.h"

namespace varneth::pack {

// `speechFrames`: the detector's answer, one byte per 10 ms of the video.
SyncResult AlignToSpeech(const SubtitleDocument& document,
                         std::span<const std::uint8_t> speechFrames);

}  // namespace varneth::pack
