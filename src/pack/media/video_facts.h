#pragma once
// What a video holds, as a plain value: its length and its audio and subtitle tracks, as the
// container states them (ProbeVideo, video_probe.h). Strings from the file are made printable
// UTF-8 and cut short before they get here: a title is the file's word, never markup.
#include <cstdint>
#include <string>
#include <vector>

namespace varneth::pack {

enum class TrackKind { Audio, Subtitle };

struct MediaTrack {
    int index = 0;  // the stream's index in the file, the number the tool offers
    TrackKind kind = TrackKind::Audio;
    std::string codec;     // FFmpeg's codec name: "aac", "subrip", "hdmv_pgs_subtitle"
    std::string language;  // the tag as written ("eng", "chi"), empty when none
    std::string title;
    bool isDefault = false;
    bool decodable = false;  // this program decodes its codec
    int channels = 0;        // audio
    int sampleRate = 0;      // audio
    bool text = false;       // subtitle: text cues (SubRip, ASS, mov_text, WebVTT)
    bool bitmap = false;     // subtitle: pictures (PGS, VobSub, DVB)
    bool operator==(const MediaTrack&) const = default;
};

struct VideoFacts {
    std::string container;        // the reader's name: "matroska,webm", "mov,mp4,m4a,3gp,3g2,mj2"
    std::int64_t durationMs = 0;  // 0 when the file does not say
    std::vector<MediaTrack> tracks;  // audio and subtitle tracks, in file order
    bool operator==(const VideoFacts&) const = default;
};

// Which audio track to read: a stream index the user picked, else a language the user prefers,
// else the one a player would play.
struct TrackRequest {
    int index = -1;        // a stream index, or -1
    std::string language;  // a language tag ("eng"), compared without case, or empty
    bool operator==(const TrackRequest&) const = default;
};

}  // namespace varneth::pack
