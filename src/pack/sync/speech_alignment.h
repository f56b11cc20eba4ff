#pragma once
// Aligning a subtitle to the speech detected in its video. The subtitle's spoken cues make a
// signal per 10 ms frame like the detector's: speech inside a cue, an onset where a cue begins.
// - A constant offset: the cross-correlation of the two signals by FFT, over ±10 minutes; the
//   onsets make its peak sharp (cue time alone covering speech has a flat top as wide as the
//   slack of a cue around its words).
// - A frame-rate change: every ratio among 23.976, 24, 25, 29.97 and 30 is tried; one is taken
//   only when it wins clearly over none.
// - Splits: the strongest peaks of the correlation are candidate offsets; dynamic programming
//   over the cues in order gives each cue one, and every change of offset must earn more than a
//   fixed penalty. Each piece's offset is then refined on its own cues.
// The result is refused when the fit is no better than chance or gains too little.
#include <cstdint>
#include <span>

#include "pack/subtitle/subtitle_document.h"
#include "pack/sync/sync_result.h"

namespace varneth::pack {

// `speechFrames`: the detector's answer, one byte per 10 ms of the video.
SyncResult AlignToSpeech(const SubtitleDocument& document,
                         std::span<const std::uint8_t> speechFrames);

}  // namespace varneth::pack
