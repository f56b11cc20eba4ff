#pragma once
// One track's decoder opened from its stream's parameters, for the audio reading and the text
// track's reading alike: a codec this build lacks, a setup that cannot be read and a failed
// allocation each say so in the words the user sees for them.
#include <string_view>

#include "pack/media/ffmpeg_handles.h"
#include "pack/media/media_error.h"

namespace varneth::pack::media {

// `what` names the track in messages: "audio track", "subtitle track".
MediaError OpenTrackDecoder(const AVStream& stream, std::string_view what, CodecContext& decoder);

}  // namespace varneth::pack::media
