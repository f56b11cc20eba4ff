#pragma once
// How the channels of a track become the one channel speech detection hears. Films mix dialogue
// into the centre channel and music and effects into the others; an even downmix leaves speech in
// 5.1 about 11 dB lower than in stereo and buries it under the score. With a centre, the centre
// counts fully, the front pair a third, the rest less, and the low-frequency channel not at all;
// without one, every channel (but LFE) counts the same.
extern "C" {
#include <libavutil/channel_layout.h>
}

#include <vector>

namespace varneth::pack::media {

// One weight per input channel, in the layout's order.
std::vector<double> SpeechDownmixWeights(const AVChannelLayout& layout);

}  // namespace varneth::pack::media
