#pragma once
// The rate speech detection hears at: the media layer resamples a video's sound to it, and the
// detector's frames are cut from it. 16 kHz keeps the formants up to 4 kHz and costs half of 32.
namespace varneth::pack {

inline constexpr int kSpeechSampleRate = 16000;

}  // namespace varneth::pack
