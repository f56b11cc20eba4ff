/*
 * Keeps one fixed list of audio and text subtitle codec ids and answers from it: whether an id is
 * on the list and has a decoder in the linked FFmpeg, and the names of every such decoder joined
 * by commas.
 */
#include "pack/media/codecs_built_in.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <array>

namespace varneth::pack::media {
namespace {

// MP2 is not on everyone's list, but broadcast recordings (MPEG-TS) carry it, and its decoder is
// small.
constexpr std::array kBuiltIn = {
    AV_CODEC_ID_AAC,        AV_CODEC_ID_AC3,       AV_CODEC_ID_EAC3,      AV_CODEC_ID_DTS,
    AV_CODEC_ID_MP3,        AV_CODEC_ID_MP2,       AV_CODEC_ID_FLAC,      AV_CODEC_ID_OPUS,
    AV_CODEC_ID_VORBIS,     AV_CODEC_ID_TRUEHD,    AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S16BE,
    AV_CODEC_ID_PCM_S24LE,  AV_CODEC_ID_PCM_S24BE, AV_CODEC_ID_PCM_S32LE, AV_CODEC_ID_PCM_S32BE,
    AV_CODEC_ID_PCM_F32LE,  AV_CODEC_ID_PCM_F32BE, AV_CODEC_ID_PCM_F64LE, AV_CODEC_ID_PCM_U8,
    AV_CODEC_ID_PCM_BLURAY, AV_CODEC_ID_PCM_DVD,   AV_CODEC_ID_SUBRIP,    AV_CODEC_ID_SRT,
    AV_CODEC_ID_ASS,        AV_CODEC_ID_SSA,       AV_CODEC_ID_MOV_TEXT,  AV_CODEC_ID_WEBVTT,
};

}  // namespace

bool IsBuiltInCodec(AVCodecID id) {
    // Both must hold: an id on the list that this FFmpeg build has no decoder for is not built in.
    return std::find(kBuiltIn.begin(), kBuiltIn.end(), id) != kBuiltIn.end() &&
           avcodec_find_decoder(id) != nullptr;
}

const std::string& BuiltInDecoderNames() {
    // Built once, on the first call; a codec id with several decoders adds each of their names, in
    // FFmpeg's iteration order.
    static const std::string names = [] {
        std::string out;
        void* state = nullptr;
        while (const AVCodec* codec = av_codec_iterate(&state)) {
            if (av_codec_is_decoder(codec) &&
                std::find(kBuiltIn.begin(), kBuiltIn.end(), codec->id) != kBuiltIn.end()) {
                out += out.empty() ? "" : ",";
                out += codec->name;
            }
        }
        return out;
    }();
    return names;
}

}  // namespace varneth::pack::media
