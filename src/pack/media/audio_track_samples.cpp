/*
 * Reads one audio track packet by packet, decodes it and turns each frame into 16 kHz mono float
 * chunks handed to the caller's sink. ReadAudioTrack opens the video, chooses the track, has the
 * container read only that stream and runs a TrackReader. The reader feeds packets to the decoder,
 * passes each frame through KeepTheClock (silence for gaps, a drop at the start) and then
 * SpeechResampler, and sends every chunk through Hand, which trims the dropped start, checks
 * cancel and the length cap, and reports progress. At end of file it drains decoder and resampler
 * and checks that the audio reached the stated length.
 */
#include "pack/media/audio_track_samples.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pack/media/ffmpeg_handles.h"
#include "pack/media/opened_video.h"
#include "pack/media/speech_downmix.h"
#include "pack/media/track_choice.h"
#include "pack/media/track_decoder.h"

namespace varneth::pack {
namespace {

using namespace media;

// Timestamps in a broadcast recording wander by a few milliseconds; a jump larger than this is a
// gap in the audio (a lost stretch, a cut) and is filled with silence to keep the clock.
constexpr std::int64_t kGapSamples = kSpeechSampleRate / 20;
// A decoder refuses a damaged packet and goes on with the next; this many refusals in a row is a
// track that cannot be decoded at all.
constexpr int kRefusalsInARow = 100;
// Silence is handed in chunks of at most this size from one shared zeroed buffer, so a long gap
// needs no buffer of its own length: a 10 s gap is 160000 samples, 39 full chunks and one of 256.
constexpr std::size_t kSilenceChunk = 4096;
// The resampler mixes at most 64 channels; no real track has more than 16.
constexpr int kMostChannels = 64;

// Turns decoded frames of one shape (rate, channels, sample format) into 16 kHz mono float. A
// stream may change shape midway (a broadcast switching from stereo to 5.1): Fit sets up again.
class SpeechResampler {
  public:
    // Returns 0 at once when rate, format and layout match the current setup; otherwise it
    // rebuilds the resampler for the new shape with the mix matrix from SpeechDownmixWeights. A
    // negative AVERROR may leave no resampler, after which Convert yields nothing.
    int Fit(const AVFrame& frame) {
        if (resampler_ != nullptr && frame.sample_rate == rate_ && frame.format == format_ &&
            av_channel_layout_compare(&frame.ch_layout, &layout_) == 0) {
            return 0;
        }
        resampler_.reset();
        av_channel_layout_uninit(&layout_);
        if (av_channel_layout_copy(&layout_, &frame.ch_layout) < 0) {
            return AVERROR(ENOMEM);
        }
        rate_ = frame.sample_rate;
        format_ = frame.format;
        const std::vector<double> weights = SpeechDownmixWeights(layout_);
        AVChannelLayout input{};
        // A layout of unspecified order gives only a channel count, so the default layout for that
        // count gives the resampler a named order; the weights were taken from the frame's own
        // layout.
        if (layout_.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&input, layout_.nb_channels);
        } else if (av_channel_layout_copy(&input, &layout_) < 0) {
            return AVERROR(ENOMEM);
        }
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* raw = nullptr;
        int result = swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, kSpeechSampleRate, &input,
                                         AVSampleFormat(format_), rate_, 0, nullptr);
        av_channel_layout_uninit(&input);
        // Owned before the result is checked, so whatever the call left in raw is freed on every
        // path.
        resampler_.reset(raw);
        if (result < 0) {
            return result;
        }
        // The matrix must be set before swr_init; on failure the resampler is reset, so the match
        // test at the top cannot pass for a half-set context.
        if ((result = swr_set_matrix(raw, weights.data(), int(weights.size()))) < 0 ||
            (result = swr_init(raw)) < 0) {
            resampler_.reset();
            return result;
        }
        return 0;
    }

    // Converts `frame`, or with none drains what the resampler holds; the samples are in out().
    int Convert(const AVFrame* frame) {
        if (resampler_ == nullptr) {
            out_.clear();
            return 0;
        }
        // With no frame, `in` is 0 and the null input below asks swr_convert to flush the samples
        // it still holds.
        const int in = frame != nullptr ? frame->nb_samples : 0;
        // An upper bound on output for `in` more input plus what is buffered; out_ is sized to it,
        // then cut to what was really produced.
        const int room = swr_get_out_samples(resampler_.get(), in);
        if (room < 0) {
            return room;
        }
        out_.resize(std::size_t(room));
        auto* target = reinterpret_cast<std::uint8_t*>(out_.data());
        const int got = swr_convert(
            resampler_.get(), &target, room,
            frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
            in);
        out_.resize(std::size_t(std::max(got, 0)));
        return got < 0 ? got : 0;
    }

    std::int64_t Pending() const {
        // Samples still held inside the resampler, in 16 kHz units; KeepTheClock counts them as
        // produced so that delayed samples are not mistaken for a gap.
        return resampler_ != nullptr ? swr_get_delay(resampler_.get(), kSpeechSampleRate) : 0;
    }
    std::span<const float> out() const { return out_; }

    ~SpeechResampler() { av_channel_layout_uninit(&layout_); }

  private:
    Resampler resampler_;
    AVChannelLayout layout_{};
    int rate_ = 0;
    int format_ = -1;
    std::vector<float> out_;
};

class TrackReader {
  public:
    TrackReader(OpenedVideo& video, int index, const MediaLimits& limits, const SampleSink& sink,
                const ReadProgress& progress)
        : video_(video),
          stream_(video.format()->streams[index]),
          limits_(limits),
          sink_(sink),
          progress_(progress) {
        durationMs_ = video.facts().durationMs;
        // The length cap in samples: a 120-minute limit (7,200,000 ms) gives 115,200,000.
        maxSamples_ = limits.maxDurationMs * kSpeechSampleRate / 1000;
        // About 200 reports over the stated length, but at most one per second of audio: a
        // 100-minute film gives 96,000,000 / 200 = 480,000 samples, one every 30 s; with length
        // unknown (0) it is every 16000 samples.
        reportEvery_ =
            std::max<std::int64_t>(kSpeechSampleRate, durationMs_ * kSpeechSampleRate / 1000 / 200);
        nextReport_ = reportEvery_;
        // The video's origin, given in microseconds, in the stream's time base, so that frame
        // timestamps can be measured from it.
        origin_ = av_rescale_q(video.originMicroseconds(), kMicrosecond, stream_->time_base);
    }

    MediaError Run() {
        if (MediaError error = OpenTrackDecoder(*stream_, "audio track", decoder_); !error.ok()) {
            return error;
        }
        Packet packet(av_packet_alloc());
        Frame frame(av_frame_alloc());
        if (packet == nullptr || frame == nullptr) {
            return {MediaErrorKind::TooCostly, "out of memory"};
        }
        bool ended = false;
        while (!ended) {
            // Cancel is checked before every read, and again in Hand between chunks.
            if (video_.Stopped()) {
                return video_.Failure(AVERROR_EXIT, "reading the audio");
            }
            const int read = av_read_frame(video_.format(), packet.get());
            if (read == AVERROR_EOF) {
                ended = true;
                // A null packet puts the decoder into draining; the TakeFrames after this branch
                // then receives its remaining frames until AVERROR_EOF, and the loop ends.
                avcodec_send_packet(decoder_.get(), nullptr);
            } else if (read < 0) {
                return video_.Failure(read, "reading the audio");
            } else if (packet->stream_index != stream_->index) {
                av_packet_unref(packet.get());
                continue;
            } else if (packet->size > limits_.maxPacketBytes) {
                return {MediaErrorKind::TooCostly,
                        "an audio packet of " + std::to_string(packet->size) + " bytes"};
            } else {
                int sent = avcodec_send_packet(decoder_.get(), packet.get());
                if (sent == AVERROR(EAGAIN)) {  // frames waiting first: take them, then resend
                    if (MediaError error = TakeFrames(frame.get()); !error.ok()) {
                        return error;
                    }
                    sent = avcodec_send_packet(decoder_.get(), packet.get());
                }
                av_packet_unref(packet.get());
                // A refused packet is dropped and reading goes on; refusals_ counts send and
                // receive failures alike, is reset by any frame received, and the 101st in a row
                // ends the track.
                if (sent < 0 && ++refusals_ > kRefusalsInARow) {
                    return {MediaErrorKind::Truncated,
                            "the audio cannot be decoded (" + ErrorText(sent) + ")"};
                }
            }
            if (MediaError error = TakeFrames(frame.get()); !error.ok()) {
                return error;
            }
        }
        // The resampler is flushed only after the decoder is drained, and its last samples still
        // pass through Hand, so the start drop and the length cap apply to them too.
        if (int drained = resampler_.Convert(nullptr); drained < 0) {
            return {MediaErrorKind::Truncated, "the audio cannot be converted"};
        }
        if (MediaError error = Hand(resampler_.out()); !error.ok()) {
            return error;
        }
        return CheckComplete();
    }

    std::int64_t produced() const { return produced_; }

  private:
    // Receives until the decoder wants input (EAGAIN) or is drained (EOF); a decode error counts
    // as a refusal and ends this round without error until the limit is passed.
    MediaError TakeFrames(AVFrame* frame) {
        for (;;) {
            const int got = avcodec_receive_frame(decoder_.get(), frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return {};
            }
            if (got < 0) {
                if (++refusals_ > kRefusalsInARow) {
                    return {MediaErrorKind::Truncated,
                            "the audio cannot be decoded (" + ErrorText(got) + ")"};
                }
                return {};
            }
            refusals_ = 0;
            MediaError error = Take(*frame);
            // Unreferenced so that the same frame can be reused by the next receive.
            av_frame_unref(frame);
            if (!error.ok()) {
                return error;
            }
        }
    }

    MediaError Take(const AVFrame& frame) {
        // The shape is checked before any resampler is built: 1 to 64 channels and 1000 to 768000
        // Hz; anything else ends the track as Truncated.
        if (frame.ch_layout.nb_channels < 1 || frame.ch_layout.nb_channels > kMostChannels ||
            frame.sample_rate < 1000 || frame.sample_rate > 768000) {
            return {MediaErrorKind::Truncated,
                    "audio of an impossible shape (" + std::to_string(frame.ch_layout.nb_channels) +
                        " channels at " + std::to_string(frame.sample_rate) + " Hz)"};
        }
        if (resampler_.Fit(frame) < 0) {
            return {MediaErrorKind::Truncated, "the audio cannot be converted"};
        }
        // Kept before the frame is converted, so silence for a gap reaches the sink ahead of the
        // frame's own samples.
        if (MediaError error = KeepTheClock(frame); !error.ok()) {
            return error;
        }
        if (resampler_.Convert(&frame) < 0) {
            return {MediaErrorKind::Truncated, "the audio cannot be converted"};
        }
        return Hand(resampler_.out());
    }

    // Where the frame belongs on the video's clock, against where the samples so far end: a late
    // start or a gap is filled with silence, audio from before time zero is dropped.
    MediaError KeepTheClock(const AVFrame& frame) {
        // A frame without a timestamp is placed directly after what came before.
        if (frame.best_effort_timestamp == AV_NOPTS_VALUE) {
            return {};
        }
        // at is the frame's start in 16 kHz samples from the origin; end is where the samples so
        // far end, counting those pending in the resampler and less those still to be dropped.
        const std::int64_t at = av_rescale_q(frame.best_effort_timestamp - origin_,
                                             stream_->time_base, {1, kSpeechSampleRate});
        const std::int64_t end = produced_ + resampler_.Pending() - dropAtStart_;
        if (!started_) {
            started_ = true;
            // Only the first timestamped frame can set a drop: a start at -0.25 s gives at =
            // -4000, so the first 4000 samples handed are discarded and sample 0 falls on time
            // zero.
            if (at < 0) {
                dropAtStart_ = -at;
                return {};
            }
        }
        // A gap of up to 800 samples (50 ms), or any overlap, is ignored and the samples follow
        // on. A first frame that starts late also lands here: 1 s late gives 16000 samples of
        // silence, three chunks of 4096 and one of 3712.
        if (at - end <= kGapSamples) {
            return {};
        }
        static const std::vector<float> silence(kSilenceChunk, 0.0f);
        for (std::int64_t left = at - end; left > 0;) {
            const auto n = std::size_t(std::min<std::int64_t>(left, std::int64_t(kSilenceChunk)));
            if (MediaError error = Hand({silence.data(), n}); !error.ok()) {
                return error;
            }
            left -= std::int64_t(n);
        }
        return {};
    }

    MediaError Hand(std::span<const float> samples) {
        if (dropAtStart_ > 0) {
            // Samples are cut from the front of each chunk until the drop is spent; a chunk wholly
            // inside the drop returns before cancel, cap or sink.
            const auto dropped = std::min<std::size_t>(samples.size(), std::size_t(dropAtStart_));
            samples = samples.subspan(dropped);
            dropAtStart_ -= std::int64_t(dropped);
        }
        if (samples.empty()) {
            return {};
        }
        // A cancel raised by the sink itself, or while a packet gave several frames, holds at once.
        if (video_.Stopped()) {
            return video_.Failure(AVERROR_EXIT, "reading the audio");
        }
        // Checked before the sink, so the sink never receives samples past the cap; the message
        // gives the limit in whole minutes, rounded down.
        if (produced_ + std::int64_t(samples.size()) > maxSamples_) {
            return {MediaErrorKind::TooCostly, "the audio runs past " +
                                                   std::to_string(limits_.maxDurationMs / 60000) +
                                                   " minutes"};
        }
        sink_(samples);
        produced_ += std::int64_t(samples.size());
        if (progress_ && produced_ >= nextReport_) {
            // The next report is counted from produced_, not from the threshold just passed.
            nextReport_ = produced_ + reportEvery_;
            progress_(produced_ * 1000 / kSpeechSampleRate, durationMs_);
        }
        return {};
    }

    // A file cut short usually ends cleanly at a packet's edge; what gives it away is audio that
    // stops well before the length the file states (2 s, and 1% for a long one).
    MediaError CheckComplete() const {
        // The stream's own duration is preferred when it has one, else the container's.
        std::int64_t statedMs = durationMs_;
        if (stream_->duration > 0 && stream_->duration != AV_NOPTS_VALUE) {
            statedMs = av_rescale_q(stream_->duration, stream_->time_base, {1, 1000});
        }
        const std::int64_t readMs = produced_ * 1000 / kSpeechSampleRate;
        // Allows 2 s plus 1% of the stated length: for 6,000,000 ms that is 62,000 ms, so audio
        // ending at 5,930,000 ms is Truncated; for 10,000 ms it is 2,100 ms.
        if (statedMs > 0 && readMs + 2000 + statedMs / 100 < statedMs) {
            return {MediaErrorKind::Truncated, "the audio ends at " + std::to_string(readMs) +
                                                   " ms of the " + std::to_string(statedMs) +
                                                   " ms the file states"};
        }
        // Comes after the length test, so an empty track with a stated length over about 2 s gets
        // the length message instead.
        if (produced_ == 0) {
            return {MediaErrorKind::Truncated, "the audio track holds no sound"};
        }
        return {};
    }

    OpenedVideo& video_;
    AVStream* stream_;
    // Held by reference: the options, sink and progress given to ReadAudioTrack outlive the
    // reader, which lives only inside that call.
    const MediaLimits& limits_;
    const SampleSink& sink_;
    const ReadProgress& progress_;
    CodecContext decoder_;
    SpeechResampler resampler_;
    std::int64_t origin_ = 0;
    std::int64_t durationMs_ = 0;
    std::int64_t maxSamples_ = 0;
    std::int64_t produced_ = 0;
    // Samples still to be discarded from the front, set once by the first timestamped frame.
    std::int64_t dropAtStart_ = 0;
    std::int64_t reportEvery_ = 0;
    std::int64_t nextReport_ = 0;
    bool started_ = false;
    int refusals_ = 0;
};

}  // namespace

AudioTrackRead ReadAudioTrack(const std::filesystem::path& video, const AudioReadOptions& options,
                              const SampleSink& sink, const std::atomic<bool>* cancel,
                              const ReadProgress& progress) {
    AudioTrackRead result;
    std::unique_ptr<OpenedVideo> opened;
    result.error = OpenedVideo::Open(video, options.limits, cancel, opened);
    if (!result.error.ok()) {
        return result;
    }
    // The facts are kept as soon as the video opens, so the caller has them even when the track
    // choice or the read fails.
    result.facts = opened->facts();
    const TrackChoice choice = ChooseAudioTrack(result.facts, options.track);
    if (!choice.error.ok()) {
        result.error = choice.error;
        return result;
    }
    result.trackIndex = choice.index;
    // Limits the container to the chosen stream before reading starts.
    opened->ReadOnly(choice.index, options.limits);
    TrackReader reader(*opened, choice.index, options.limits, sink, progress);
    result.error = reader.Run();
    // Set also when Run failed, since the sink already has those samples.
    result.sampleCount = reader.produced();
    return result;
}

}  // namespace varneth::pack
