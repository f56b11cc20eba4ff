/*
 * Picks the stream index of an audio or text subtitle track from a video's facts. An explicit
 * index is checked and returned; otherwise PlayerChoice prefers a default track among those that
 * fit, else the first. Each failure returns index -1 with an error saying why.
 */
#include "pack/media/track_choice.h"

#include <string>

#include "text/ascii.h"

namespace varneth::pack {
namespace {

// Matches by stream index, not by position in tracks, and returns nullptr when no track has that
// index.
const MediaTrack* TrackAt(const VideoFacts& facts, int index) {
    for (const MediaTrack& track : facts.tracks) {
        if (track.index == index) {
            return &track;
        }
    }
    return nullptr;
}

// The default track among those `fits` accepts, else the first of them.
template <typename Fits>
const MediaTrack* PlayerChoice(const VideoFacts& facts, Fits fits) {
    // Returns nullptr when nothing fits. Audio tracks 1 and 2 with 2 marked default give 2; with
    // no default they give 1.
    const MediaTrack* first = nullptr;
    for (const MediaTrack& track : facts.tracks) {
        if (!fits(track)) {
            continue;
        }
        if (track.isDefault) {
            return &track;
        }
        if (first == nullptr) {
            first = &track;
        }
    }
    return first;
}

std::string Named(const MediaTrack& track) {
    return "track " + std::to_string(track.index) + " (" + track.codec + ")";
}

}  // namespace

TrackChoice ChooseAudioTrack(const VideoFacts& facts, const TrackRequest& request) {
    const auto isAudio = [](const MediaTrack& t) { return t.kind == TrackKind::Audio; };
    if (request.index >= 0) {
        const MediaTrack* track = TrackAt(facts, request.index);
        if (track == nullptr || !isAudio(*track)) {
            return {
                {MediaErrorKind::NoSuchTrack, "no audio track " + std::to_string(request.index)},
                -1};
        }
        // A track picked by index must be decodable; no other track is tried.
        if (!track->decodable) {
            return {{MediaErrorKind::CodecNotBuiltIn, Named(*track) + " is not decoded here"}, -1};
        }
        return {{}, track->index};
    }
    // Without any audio track the answer is NoAudioTrack, even when a language was asked for.
    const MediaTrack* any = PlayerChoice(facts, isAudio);
    if (any == nullptr) {
        return {{MediaErrorKind::NoAudioTrack, "the video has no audio track"}, -1};
    }
    if (!request.language.empty()) {
        // The language match ignores decodability. If the track picked in that language cannot be
        // decoded, the choice fails instead of falling through to another.
        const MediaTrack* track = PlayerChoice(facts, [&](const MediaTrack& t) {
            return isAudio(t) && text::EqualsAsciiNoCase(t.language, request.language);
        });
        if (track == nullptr) {
            return {{MediaErrorKind::NoSuchTrack,
                     "no audio track in language \"" + request.language + "\""},
                    -1};
        }
        if (!track->decodable) {
            return {{MediaErrorKind::CodecNotBuiltIn, Named(*track) + " is not decoded here"}, -1};
        }
        return {{}, track->index};
    }
    // Undecodable tracks are left out here, so a default in a codec not built in gives way to a
    // decodable one.
    const MediaTrack* track =
        PlayerChoice(facts, [&](const MediaTrack& t) { return isAudio(t) && t.decodable; });
    if (track == nullptr) {
        // The message names the track a player would have played.
        return {{MediaErrorKind::CodecNotBuiltIn,
                 "no audio track in a codec decoded here; the first is " + Named(*any)},
                -1};
    }
    return {{}, track->index};
}

TrackChoice ChooseTextTrack(const VideoFacts& facts, int index, std::string_view language) {
    const auto isText = [](const MediaTrack& t) { return t.kind == TrackKind::Subtitle && t.text; };
    if (index >= 0) {
        const MediaTrack* track = TrackAt(facts, index);
        if (track == nullptr || !isText(*track)) {
            return {
                {MediaErrorKind::NoSuchTrack, "no text subtitle track " + std::to_string(index)},
                -1};
        }
        if (!track->decodable) {
            return {{MediaErrorKind::CodecNotBuiltIn, Named(*track) + " is not decoded here"}, -1};
        }
        return {{}, track->index};
    }
    // Unlike the audio choice, decodability and language are filtered in a single pass, so an
    // undecodable match gives way to a decodable one. An empty language accepts any track.
    const MediaTrack* track = PlayerChoice(facts, [&](const MediaTrack& t) {
        return isText(t) && t.decodable &&
               (language.empty() || text::EqualsAsciiNoCase(t.language, language));
    });
    if (track == nullptr) {
        return {{MediaErrorKind::NoTextTrack,
                 language.empty()
                     ? std::string("the video has no text subtitle track")
                     : "no text subtitle track in language \"" + std::string(language) + "\""},
                -1};
    }
    return {{}, track->index};
}

}  // namespace varneth::pack
