/*
 * Maps each MediaErrorKind to two fixed strings: a Chinese sentence for the user and an English
 * name for the tool's JSON and the tests. Both functions return views of string literals, which
 * last for the whole program, so a caller may keep the view.
 */
#include "pack/media/media_error.h"

namespace varneth::pack {

std::string_view UserMessage(MediaErrorKind kind) {
    switch (kind) {
        case MediaErrorKind::None:
            // An empty view, so a success puts no message in front of the user.
            return {};
        case MediaErrorKind::NotFound:
            return "找不到视频文件";
        case MediaErrorKind::NotAVideo:
            return "这不是可以读取的视频文件";
        case MediaErrorKind::NoAudioTrack:
            return "视频中没有音轨";
        case MediaErrorKind::NoTextTrack:
            return "视频中没有文字字幕轨";
        case MediaErrorKind::NoSuchTrack:
            return "视频中没有所选的轨道";
        case MediaErrorKind::CodecNotBuiltIn:
            return "不支持视频中这条轨道的编码";
        case MediaErrorKind::Truncated:
            return "视频文件已损坏或不完整";
        case MediaErrorKind::Cancelled:
            return "已取消";
        case MediaErrorKind::TooCostly:
            return "视频太长或太复杂，已停止读取";
        case MediaErrorKind::Io:
            return "读取视频文件时出错";
    }
    // Reached only for a value outside the named kinds, such as one cast from a stray integer; it
    // reads as a read error.
    return "读取视频文件时出错";
}

std::string_view MediaErrorName(MediaErrorKind kind) {
    switch (kind) {
        case MediaErrorKind::None:
            return "none";
        case MediaErrorKind::NotFound:
            return "not-found";
        case MediaErrorKind::NotAVideo:
            return "not-a-video";
        case MediaErrorKind::NoAudioTrack:
            return "no-audio-track";
        case MediaErrorKind::NoTextTrack:
            return "no-text-track";
        case MediaErrorKind::NoSuchTrack:
            return "no-such-track";
        case MediaErrorKind::CodecNotBuiltIn:
            return "codec-not-built-in";
        case MediaErrorKind::Truncated:
            return "truncated";
        case MediaErrorKind::Cancelled:
            return "cancelled";
        case MediaErrorKind::TooCostly:
            return "too-costly";
        case MediaErrorKind::Io:
            return "io";
    }
    // Same fallback as UserMessage: an unnamed value is reported under the name "io".
    return "io";
}

}  // namespace varneth::pack
