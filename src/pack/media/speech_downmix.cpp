/*
 * Turns a channel layout into one weight per channel for a mono speech mix. A named layout with a
 * front centre gets centre-heavy weights; any other layout gets an even average of its non-LFE
 * channels.
 */
#include "pack/media/speech_downmix.h"

#include <algorithm>

namespace varneth::pack::media {
namespace {

constexpr double kCentre = 1.0;
constexpr double kFrontPair = 0.3;
constexpr double kOthers = 0.15;

bool IsLowFrequency(AVChannel channel) {
    return channel == AV_CHAN_LOW_FREQUENCY || channel == AV_CHAN_LOW_FREQUENCY_2;
}

}  // namespace

std::vector<double> SpeechDownmixWeights(const AVChannelLayout& layout) {
    const int count = layout.nb_channels;
    // A zero or negative channel count yields an empty vector.
    std::vector<double> weights(std::size_t(std::max(count, 0)), 0.0);
    if (count <= 0) {
        return weights;
    }
    // A layout that names no positions (only a count) is heard evenly.
    const bool named =
        layout.order == AV_CHANNEL_ORDER_NATIVE || layout.order == AV_CHANNEL_ORDER_CUSTOM;
    const bool hasCentre = named && count > 2 &&
                           av_channel_layout_index_from_channel(&layout, AV_CHAN_FRONT_CENTER) >= 0;
    int heard = 0;
    for (int i = 0; i < count; ++i) {
        const AVChannel channel =
            named ? av_channel_layout_channel_from_index(&layout, unsigned(i)) : AV_CHAN_NONE;
        // A low-frequency channel keeps weight 0, unless it is the only channel.
        if (IsLowFrequency(channel) && count > 1) {
            continue;
        }
        if (hasCentre) {
            weights[std::size_t(i)] =
                channel == AV_CHAN_FRONT_CENTER                                   ? kCentre
                : channel == AV_CHAN_FRONT_LEFT || channel == AV_CHAN_FRONT_RIGHT ? kFrontPair
                                                                                  : kOthers;
        } else {
            weights[std::size_t(i)] = 1.0;
            ++heard;
        }
    }
    // Only the even case is normalised. For 5.1 (FL FR FC LFE BL BR) the weights are 0.3, 0.3, 1,
    // 0, 0.15, 0.15, while stereo gives 0.5 each.
    if (!hasCentre && heard > 0) {
        for (double& w : weights) {
            w /= heard;
        }
    }
    return weights;
}

}  // namespace varneth::pack::media
