#include "pack/sync/video_sync.h"

#include <utility>
#include <vector>

#include "pack/media/audio_track_samples.h"
#include "pack/media/text_track_cues.h"
#include "pack/media/track_choice.h"
#include "pack/media/video_probe.h"
#include "pack/sync/speech_alignment.h"
#include "pack/sync/speech_detector.h"
#include "pack/sync/text_alignment.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

// An English text track, as a player would pick it: the default one first. A track without a
// language tag may be English too; whether it is shows in the anchors, so it is tried last.
int EnglishTextTrack(const VideoFacts& facts) {
    for (const char* english : {"eng", "en"})
        if (const TrackChoice choice = ChooseTextTrack(facts, -1, english); choice.error.ok())
            return choice.index;
    for (const MediaTrack& track : facts.tracks)
        if (track.kind == TrackKind::Subtitle && track.text && track.decodable &&
            (track.language.empty() || text::EqualsAsciiNoCase(track.language, "und")))
            return track.index;
    return -1;
}

// The text track's answer, or nothing when it cannot serve: too few anchors, or no lines.
bool SyncToTextTrack(const SubtitleDocument& document, const std::filesystem::path& video,
                     int track, const VideoSyncOptions& options, const std::atomic<bool>* cancel,
                     VideoSync& out) {
    TextTrackRequest request;
    request.index = track;
    request.limits = options.limits;
    TextTrackRead read = ReadTextTrack(video, request, cancel);
    if (read.error.kind == MediaErrorKind::Cancelled ||
        read.error.kind == MediaErrorKind::TooCostly) {
        out.error = std::move(read.error);
        return true;
    }
    if (!read.error.ok())
        return false;  // a damaged text track: the speech may still serve
    std::vector<ReferenceCue> reference;
    reference.reserve(read.cues.size());
    for (TrackCue& cue : read.cues)
        reference.push_back({cue.startMs, cue.endMs, std::move(cue.text)});
    SyncResult result = AlignToText(document, reference);
    if (result.refusal == SyncRefusal::TooFewAnchors || result.refusal == SyncRefusal::NoReference)
        return false;
    out.result = std::move(result);
    out.reference = SyncReference::TextTrack;
    out.track = read.trackIndex;
    return true;
}

}  // namespace

std::string_view SyncReferenceName(SyncReference reference) {
    switch (reference) {
        case SyncReference::None:
            return "none";
        case SyncReference::TextTrack:
            return "text track";
        case SyncReference::Speech:
            return "speech";
    }
    return "none";
}

VideoSync SyncToVideo(const SubtitleDocument& document, const std::filesystem::path& video,
                      const VideoSyncOptions& options, const std::atomic<bool>* cancel,
                      const SyncProgress& progress) {
    VideoSync out;
    VideoProbe probe = ProbeVideo(video, options.limits, cancel);
    if (!probe.error.ok()) {
        out.error = std::move(probe.error);
        return out;
    }
    out.facts = probe.facts;
    if (options.useTextTrack && HasEnglishToAnchor(document)) {
        if (const int track = EnglishTextTrack(probe.facts);
            track >= 0 && SyncToTextTrack(document, video, track, options, cancel, out))
            return out;
    }
    SpeechDetector detector;
    AudioReadOptions read;
    read.track = options.audio;
    read.limits = options.limits;
    const AudioTrackRead audio = ReadAudioTrack(
        video, read, [&](std::span<const float> samples) { detector.Push(samples); }, cancel,
        progress);
    out.facts = audio.facts;
    out.track = audio.trackIndex;
    // A damaged or cut video (a download not finished) is reported, not fitted: what it holds
    // up to the damage may fit, but the user should fetch the video whole first.
    if (!audio.error.ok()) {
        out.error = audio.error;
        return out;
    }
    detector.Finish();
    out.result = AlignToSpeech(document, detector.Frames());
    out.reference = SyncReference::Speech;
    return out;
}

}  // namespace varneth::pack
