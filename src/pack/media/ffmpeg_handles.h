#pragma once
// Owners for FFmpeg's handles: each is freed by its own call, on every path.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace varneth::pack::media {

// FFmpeg's microsecond time base: its AV_TIME_BASE_Q is a C compound literal, which C++ does not
// have (clang refuses it under -Wpedantic).
inline constexpr AVRational kMicrosecond{1, AV_TIME_BASE};

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ResamplerFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct SubtitleFree {
    void operator()(AVSubtitle* s) const { avsubtitle_free(s); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFree>;
// Frees what a decoded subtitle holds; the AVSubtitle itself lives on the caller's stack.
using SubtitleContent = std::unique_ptr<AVSubtitle, SubtitleFree>;

}  // namespace varneth::pack::media
