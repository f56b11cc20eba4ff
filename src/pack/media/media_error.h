#pragma once
// What can go wrong with a video, as a value. A video is hostile input like a pack: every reading
// of one ends in a result that carries a MediaError; kind None means success. The detail is for
// logs and the command line (English, UTF-8); the user sees UserMessage(kind), a short Chinese
// sentence.
#include <string>
#include <string_view>

namespace varneth::pack {

enum class MediaErrorKind {
    None,
    NotFound,         // the video does not exist
    NotAVideo,        // not a file of a container we read (a text file, a folder, an image)
    NoAudioTrack,     // the video has no audio track
    NoTextTrack,      // the video has no text subtitle track
    NoSuchTrack,      // the track asked for is not there, or not of the kind asked for
    CodecNotBuiltIn,  // a track whose codec this program does not decode
    Truncated,        // the file ends early or its data is damaged
    Cancelled,        // the caller asked to stop
    TooCostly,        // longer, larger or slower than the limits allow
    Io,               // the file could not be read
};

struct MediaError {
    MediaErrorKind kind = MediaErrorKind::None;
    std::string detail;  // UTF-8, English, for logs and the command line

    [[nodiscard]] bool ok() const { return kind == MediaErrorKind::None; }
    bool operator==(const MediaError&) const = default;
};

// The Chinese message for the user, UTF-8; empty for None.
std::string_view UserMessage(MediaErrorKind kind);

// The kind's English name, as the tool's JSON and the tests name it.
std::string_view MediaErrorName(MediaErrorKind kind);

}  // namespace varneth::pack
