/*
 * Reads one chosen text subtitle track into cues. ReadTextTrack opens the video, picks the track
 * with ChooseTextTrack and narrows reading to that stream. CueReader then decodes its packets
 * until end of file, a stop or an error. Cue times are rescaled to milliseconds and shifted by the
 * video's origin, the text is made printable, and the result is sorted by start.
 */
#include "pack/media/text_track_cues.h"

#include <algorithm>
#include <memory>

#include "pack/media/dialogue_text.h"
#include "pack/media/ffmpeg_handles.h"
#include "pack/media/opened_video.h"
#include "pack/media/printable_tag.h"
#include "pack/media/track_choice.h"
#include "pack/media/track_decoder.h"

namespace varneth::pack {
namespace {

using namespace media;

constexpr std::size_t kStyleLimit = 64;

class CueReader {
  public:
    CueReader(OpenedVideo& video, int index, const MediaLimits& limits, std::vector<TrackCue>& cues)
        : video_(video), stream_(video.format()->streams[index]), limits_(limits), cues_(cues) {
        // The origin is kept in milliseconds, so each packet's time can be shifted by a plain
        // subtraction.
        origin_ = av_rescale_q(video.originMicroseconds(), kMicrosecond, {1, 1000});
    }

    MediaError Run() {
        if (MediaError error = OpenTrackDecoder(*stream_, "subtitle track", decoder_);
            !error.ok()) {
            return error;
        }
        Packet packet(av_packet_alloc());
        if (packet == nullptr) {
            return {MediaErrorKind::TooCostly, "out of memory"};
        }
        for (;;) {
            // This is checked before every read, so a cancel or a spent time budget ends the loop
            // between packets.
            if (video_.Stopped()) {
                return video_.Failure(AVERROR_EXIT, "reading the subtitles");
            }
            const int read = av_read_frame(video_.format(), packet.get());
            // End of file is the only way this loop succeeds.
            if (read == AVERROR_EOF) {
                return {};
            }
            if (read < 0) {
                return video_.Failure(read, "reading the subtitles");
            }
            MediaError error;
            // Packets of other streams are released without being decoded.
            if (packet->stream_index == stream_->index) {
                error = Take(*packet);
            }
            // The packet is released before the error check, so each pass starts with an empty
            // packet.
            av_packet_unref(packet.get());
            if (!error.ok()) {
                return error;
            }
        }
    }

  private:
    MediaError Take(AVPacket& packet) {
        // An oversized packet fails the whole read instead of being skipped.
        if (packet.size > limits_.maxPacketBytes) {
            return {MediaErrorKind::TooCostly,
                    "a subtitle packet of " + std::to_string(packet.size) + " bytes"};
        }
        if (packet.pts == AV_NOPTS_VALUE) {
            return {};  // a cue without a time cannot be placed
        }
        AVSubtitle subtitle{};
        int got = 0;
        // A damaged packet is one cue lost, not the track.
        if (avcodec_decode_subtitle2(decoder_.get(), &subtitle, &got, &packet) < 0 || got == 0) {
            return {};
        }
        SubtitleContent owned(&subtitle);
        const std::int64_t startMs =
            av_rescale_q(packet.pts, stream_->time_base, {1, 1000}) - origin_;
        // With neither a packet duration nor a usable display end time, the cue has zero length.
        std::int64_t endMs = startMs;
        if (packet.duration > 0) {
            endMs += av_rescale_q(packet.duration, stream_->time_base, {1, 1000});
        } else if (subtitle.end_display_time != UINT32_MAX) {
            endMs += subtitle.end_display_time;
        }
        for (unsigned i = 0; i < subtitle.num_rects; ++i) {
            const AVSubtitleRect* rect = subtitle.rects[i];
            // Rectangles not in ASS form are skipped.
            if (rect == nullptr || rect->type != SUBTITLE_ASS || rect->ass == nullptr) {
                continue;
            }
            DialogueEvent event = DialogueFromEvent(rect->ass);
            TrackCue cue;
            // A cue that starts before the origin is clamped to 0, and its end is kept no earlier
            // than its start.
            cue.startMs = std::max<std::int64_t>(startMs, 0);
            cue.endMs = std::max(endMs, cue.startMs);
            cue.text = PrintableTag(event.text, std::size_t(limits_.maxCueBytes), true);
            // The other decoders name a style of their own making: only an ASS track's is real.
            if (stream_->codecpar->codec_id == AV_CODEC_ID_ASS ||
                stream_->codecpar->codec_id == AV_CODEC_ID_SSA) {
                cue.style = PrintableTag(event.style, kStyleLimit);
            }
            if (cue.text.empty()) {
                continue;
            }
            // Reaching the cap stops the read with an error, and the cues already pushed stay in
            // the result.
            if (int(cues_.size()) >= limits_.maxCues) {
                return {MediaErrorKind::TooCostly,
                        "more than " + std::to_string(limits_.maxCues) + " subtitle cues"};
            }
            cues_.push_back(std::move(cue));
        }
        return {};
    }

    OpenedVideo& video_;
    AVStream* stream_;
    const MediaLimits& limits_;
    std::vector<TrackCue>& cues_;
    CodecContext decoder_;
    std::int64_t origin_ = 0;
};

}  // namespace

TextTrackRead ReadTextTrack(const std::filesystem::path& video, const TextTrackRequest& request,
                            const std::atomic<bool>* cancel) {
    TextTrackRead result;
    std::unique_ptr<OpenedVideo> opened;
    result.error = OpenedVideo::Open(video, request.limits, cancel, opened);
    if (!result.error.ok()) {
        return result;
    }
    result.facts = opened->facts();
    const TrackChoice choice = ChooseTextTrack(result.facts, request.index, request.language);
    if (!choice.error.ok()) {
        result.error = choice.error;
        return result;
    }
    result.trackIndex = choice.index;
    opened->ReadOnly(choice.index, request.limits);
    // ReadOnly comes before reading, so only the chosen stream's packets arrive.
    result.error = CueReader(*opened, choice.index, request.limits, result.cues).Run();
    // The cues are sorted even after an error, so partial cues are ordered too. The stable sort
    // keeps decode order among cues with equal starts.
    std::stable_sort(result.cues.begin(), result.cues.end(),
                     [](const TrackCue& a, const TrackCue& b) { return a.startMs < b.startMs; });
    return result;
}

}  // namespace varneth::pack
