#pragma once
// The codecs this program decodes: the audio of the videos users have and the text subtitles.
// Linux's FFmpeg decodes hundreds more, the Windows build only these; one list keeps both systems
// alike and keeps every other decoder, each one attack surface, away from a hostile video.
extern "C" {
#include <libavcodec/codec_id.h>
}

#include <string>

namespace varneth::pack::media {

bool IsBuiltInCodec(AVCodecID id);

// The names of FFmpeg's decoders for the codecs built in, comma-separated: the format reader's
// codec whitelist, so that probing a file opens no other decoder.
const std::string& BuiltInDecoderNames();

// The container readers we accept, as FFmpeg's format whitelist.
inline constexpr const char* kContainersBuiltIn = "matroska,mov,avi,mpegts,flv,mp3";

}  // namespace varneth::pack::media
