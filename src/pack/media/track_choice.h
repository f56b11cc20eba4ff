#pragma once
// The audio track to read, chosen as a player would: the default one, else the first. Only
// tracks we can decode take part: for finding speech any audio track of the film serves, so a
// default track in a codec not built in gives way to another rather than failing the video.
#include "pack/media/media_error.h"
#include "pack/media/video_facts.h"

namespace varneth::pack {

struct TrackChoice {
    MediaError error;
    int index = -1;  // the chosen stream's index
};

TrackChoice ChooseAudioTrack(const VideoFacts& facts, const TrackRequest& request);

// The text subtitle track to read: `index` when given (-1: none), else the first in `language`
// (empty: any), default ones first.
TrackChoice ChooseTextTrack(const VideoFacts& facts, int index, std::string_view language);

}  // namespace varneth::pack
