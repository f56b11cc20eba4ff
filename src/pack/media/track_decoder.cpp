#include "pack/media/track_decoder.h"

#include <string>

#include "pack/media/opened_video.h"

namespace varneth::pack::media {

MediaError OpenTrackDecoder(const AVStream& stream, std::string_view what, CodecContext& decoder) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    decoder.reset(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (decoder == nullptr) {
        return {MediaErrorKind::CodecNotBuiltIn, "no decoder for the " + std::string(what)};
    }
    if (avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) {
        return {MediaErrorKind::TooCostly, "out of memory"};
    }
    decoder->pkt_timebase = stream.time_base;
    // One thread: a decoder of sound or text gains little from more, and the child's caps stay
    // simple.
    decoder->thread_count = 1;
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) {
        return {MediaErrorKind::Truncated,
                "the " + std::string(what) + "'s setup cannot be read (" + ErrorText(opened) + ")"};
    }
    return {};
}

}  // namespace varneth::pack::media
