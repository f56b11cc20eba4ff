/*
 * Opens a video through FFmpeg while keeping FFmpeg away from the file system. A Source reads the
 * one chosen file through callbacks that FFmpeg's I/O context calls. A ReadingStop, checked by
 * those callbacks and by FFmpeg's interrupt callback, ends the work on cancel or at a deadline.
 * Open checks the path; OpenFormat then probes the container, opens it under whitelists and
 * limits, and looks into the streams when needed, and ReadFacts lists the audio and subtitle
 * tracks. ReadOnly narrows reading to one stream and gives the stop a new deadline from the
 * video's length. Failure turns an FFmpeg code, the stop's reason and the Source's read failure
 * into a MediaError.
 */
#include "pack/media/opened_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <mutex>
#include <string>

#include "pack/base/pack_error.h"
#include "pack/media/codecs_built_in.h"
#include "pack/media/ffmpeg_library.h"
#include "pack/media/printable_tag.h"
#include "pack/system/files_by_name.h"
#include "pack/system/read_only_file.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack::media {
namespace {

// The I/O context's buffer. It is allocated with av_malloc because the destructor frees it with
// av_freep.
constexpr int kReadBufferBytes = 64 * 1024;
// The most a language or title tag keeps once PrintableTag has cleaned it.
constexpr std::size_t kTagLimit = 200;

// Settings of FFmpeg for the whole process, made once. Its warnings go to the standard error by
// default: a crafted video can make it write one per packet, without end; we report failures as
// values instead. And no single allocation may pass 256 MB: a header that claims a huge
// attachment or index fails as out of memory (TooCostly) instead of taking the machine's memory.
constexpr std::size_t kLargestAllocation = 256u << 20;
// These settings are global to FFmpeg, so they hold for every video the process opens.
void SetUpFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kLargestAllocation);
    });
}

std::string Tag(const AVDictionary* metadata, const char* key) {
    // With flags 0, the key is matched whole and without regard to case. A missing key, or
    // metadata that is null, gives null, and the tag then reads as empty.
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    return entry != nullptr ? PrintableTag(entry->value, kTagLimit) : std::string();
}

// A container that points at other files (a reference movie, a playlist) would have FFmpeg open
// them by name: nothing is opened but the one file the user chose.
int RefuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    // Any attempt by the container to open another file fails with a permission error.
    return AVERROR(EPERM);
}

}  // namespace

std::string ErrorText(int code) {
    // Zeroed, so the buffer holds a terminated string from the start. AV_ERROR_MAX_STRING_SIZE is
    // the size FFmpeg's own error macros use.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The file, read at a position of our own through the native seam (the long form of its name on
// Windows, 64-bit offsets on both systems).
struct OpenedVideo::Source {
    native::ReadOnlyFile file;
    // The offset the next Read starts from; Seek moves it, and Read moves it past what it
    // returned.
    std::int64_t position = 0;
    // Set when the file itself could not be read. FFmpeg turns the EIO into its own failure, and
    // Failure uses this flag to report Io instead of a damaged file.
    bool failed = false;
    // The owning video's stop_, set in OpenFormat before FFmpeg can call Read.
    ReadingStop* stop = nullptr;

    static int Read(void* opaque, std::uint8_t* buffer, int size) {
        auto* self = static_cast<Source*>(opaque);
        // Every read checks for cancel and the deadline; AVERROR_EXIT makes FFmpeg give up the
        // current operation.
        if (self->stop->Check()) {
            return AVERROR_EXIT;
        }
        // A negative size is read as zero bytes.
        const std::int64_t got =
            self->file.ReadAt(std::uint64_t(self->position), reinterpret_cast<char*>(buffer),
                              std::size_t(std::max(size, 0)));
        if (got < 0) {
            self->failed = true;
            return AVERROR(EIO);
        }
        // FFmpeg wants AVERROR_EOF at the end of the file, not a count of 0.
        if (got == 0) {
            return AVERROR_EOF;
        }
        self->position += got;
        return int(got);
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<Source*>(opaque);
        const auto size = std::int64_t(self->file.size());
        std::int64_t target = offset;
        // AVSEEK_FORCE is only a hint, so it is masked off before the kind of seek is chosen.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                // AVSEEK_SIZE asks for the file's size and leaves the position where it is.
                return size;
            case SEEK_SET:
                break;
            case SEEK_CUR:
                // For example, at position 1000 a SEEK_CUR of -200 gives 800; on a 5000-byte file
                // a SEEK_END of -16 gives 4984.
                target += self->position;
                break;
            case SEEK_END:
                target += size;
                break;
            default:
                return AVERROR(EINVAL);
        }
        // A target before the start is refused and the position is kept. A target past the end is
        // accepted.
        if (target < 0) {
            return AVERROR(EINVAL);
        }
        self->position = target;
        return target;
    }
};

ReadingStop::ReadingStop(const std::atomic<bool>* cancel, std::chrono::seconds budget)
    : cancel_(cancel) {
    Restart(budget);
}

// Restart replaces the budget and the deadline but keeps reason_, so a stop that has already fired
// stays fired.
void ReadingStop::Restart(std::chrono::seconds budget) {
    budget_ = budget;
    deadline_ = std::chrono::steady_clock::now() + budget;
}

bool ReadingStop::Check() {
    // Sticky: once a reason is set it is not checked again, and every later call says stop. Cancel
    // is tested first, so a cancel that arrives after the deadline is reported as Cancelled.
    if (reason_ == Reason::None) {
        if (IsCancelled(cancel_)) {
            reason_ = Reason::Cancelled;
        } else if (std::chrono::steady_clock::now() > deadline_) {
            reason_ = Reason::OutOfTime;
        }
    }
    return reason_ != Reason::None;
}

// The open budget starts here, before the file itself is opened.
OpenedVideo::OpenedVideo(const std::atomic<bool>* cancel, const MediaLimits& limits)
    : stop_(cancel, std::chrono::seconds(limits.openSeconds)) {}

OpenedVideo::~OpenedVideo() {
    // The context is closed first. Its pb was supplied by this code, so FFmpeg leaves io_ alone,
    // and io_ is freed below, before source_, which it reads through. The buffer is freed through
    // io_->buffer because the context may have swapped it.
    avformat_close_input(&format_);
    if (io_ != nullptr) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

// out is set only on success; on failure the half-opened video is destroyed with its handles.
MediaError OpenedVideo::Open(const std::filesystem::path& file, const MediaLimits& limits,
                             const std::atomic<bool>* cancel, std::unique_ptr<OpenedVideo>& out) {
    // Checked before any call into FFmpeg, since the forwarders on Linux abort without the
    // libraries.
    if (!FfmpegLoaded()) {
        return {MediaErrorKind::CodecNotBuiltIn, "FFmpeg's libraries could not be loaded"};
    }
    SetUpFfmpeg();
    const std::string name = Utf8FromPath(file);
    const native::FileFacts facts = native::LookAtFile(file);
    if (!facts.exists) {
        return {MediaErrorKind::NotFound, "no such file: " + name};
    }
    // Only regular files: reading a pipe or a device could wait forever.
    if (!facts.regular) {
        return {MediaErrorKind::NotAVideo, "not a regular file: " + name};
    }
    std::unique_ptr<OpenedVideo> video(new OpenedVideo(cancel, limits));
    if (MediaError error = video->OpenFormat(file, limits); !error.ok()) {
        // The file's name goes in front, so the detail says which file failed.
        error.detail = name + ": " + error.detail;
        return error;
    }
    out = std::move(video);
    return {};
}

MediaError OpenedVideo::OpenFormat(const std::filesystem::path& file, const MediaLimits& limits) {
    source_ = std::make_unique<Source>();
    source_->stop = &stop_;
    if (const std::error_code failed = source_->file.Open(file)) {
        // invalid_argument from the open is read as not a video; any other error is Io.
        return {
            failed == std::errc::invalid_argument ? MediaErrorKind::NotAVideo : MediaErrorKind::Io,
            "cannot be opened for reading (" + failed.message() + ")"};
    }

    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferBytes));
    if (buffer == nullptr) {
        return {MediaErrorKind::TooCostly, "out of memory"};
    }
    // Read-only (the write flag is 0, and there is no write callback). The opaque pointer is the
    // Source, which both callbacks cast back.
    io_ = avio_alloc_context(buffer, kReadBufferBytes, 0, source_.get(), &Source::Read, nullptr,
                             &Source::Seek);
    if (io_ == nullptr) {
        av_free(buffer);
        return {MediaErrorKind::TooCostly, "out of memory"};
    }
    const AVInputFormat* container = nullptr;
    const int probed = av_probe_input_buffer2(
        io_, &container, "", nullptr, 0, unsigned(std::max<std::int64_t>(limits.probeBytes, 2048)));
    // Tested before the probe's result, so a cancel, a deadline or a read error is not reported as
    // "not a video".
    if (stop_.Check() || source_->failed) {
        return Failure(probed, "recognising the file");
    }
    if (probed < 0 || container == nullptr) {
        return {MediaErrorKind::NotAVideo, "not a video file of any kind read here"};
    }
    // A positive result means a name in the container's comma-separated name list appears in the
    // built-in list.
    if (av_match_list(container->name, kContainersBuiltIn, ',') <= 0) {
        return {MediaErrorKind::NotAVideo,
                std::string("a file of the kind \"") + container->name + "\", not a video"};
    }

    format_ = avformat_alloc_context();
    if (format_ == nullptr) {
        return {MediaErrorKind::TooCostly, "out of memory"};
    }
    // The context reads only through io_.
    format_->pb = io_;
    // A lambda without captures converts to the plain function pointer FFmpeg expects; it gets
    // stop_ back through the opaque pointer.
    format_->interrupt_callback = {
        [](void* stop) { return static_cast<ReadingStop*>(stop)->Check() ? 1 : 0; }, &stop_};
    format_->io_open = &RefuseOtherFiles;
    AVDictionary* raw = nullptr;
    av_dict_set(&raw, "format_whitelist", kContainersBuiltIn, 0);
    av_dict_set(&raw, "codec_whitelist", BuiltInDecoderNames().c_str(), 0);
    // Our reader is no protocol of FFmpeg's, and none of them is ever wanted.
    av_dict_set(&raw, "protocol_whitelist", "none", 0);
    // probesize is at least 32.
    av_dict_set_int(&raw, "probesize", std::max<std::int64_t>(limits.probeBytes, 32), 0);
    av_dict_set_int(&raw, "analyzeduration", limits.analyzeMicroseconds, 0);
    av_dict_set_int(&raw, "max_streams", limits.maxStreams, 0);
    const int opened = avformat_open_input(&format_, nullptr, container, &raw);
    av_dict_free(&raw);  // what it did not take (all of it on a failure)
    if (opened < 0) {
        format_ = nullptr;  // freed by FFmpeg on failure
        return Failure(opened, "reading the header");
    }
    // Checked against the count FFmpeg reports after the open.
    if (int(format_->nb_streams) > limits.maxStreams) {
        return {MediaErrorKind::TooCostly,
                std::to_string(format_->nb_streams) + " streams, more than allowed"};
    }
    // The tracks' details come from the header in Matroska and MP4; an MPEG-TS states only that
    // a stream exists, and its audio is looked at to learn the rest, within the probing limits.
    bool incomplete = false;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream* stream = format_->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) {
            // Discarded streams have their packets dropped, both here and in later reads.
            stream->discard = AVDISCARD_ALL;
        } else if (type == AVMEDIA_TYPE_AUDIO && IsBuiltInCodec(stream->codecpar->codec_id) &&
                   (stream->codecpar->sample_rate <= 0 ||
                    stream->codecpar->ch_layout.nb_channels <= 0)) {
            // For example, an AAC stream in an MPEG-TS whose sample rate is still 0 after the
            // header.
            incomplete = true;
        }
    }
    if (incomplete) {
        // Its result matters only to Failure when the reading was stopped or failed; otherwise the
        // tracks keep what the header said.
        const int found = avformat_find_stream_info(format_, nullptr);
        if (stop_.Check() || source_->failed) {
            return Failure(found, "looking at the tracks");
        }
    }
    // The container's start, in AV_TIME_BASE units, or 0 when unknown.
    origin_ = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
    ReadFacts();
    // For example, a claim of seven hours is 25,200,000 ms, above the default 21,600,000, and the
    // message says 420 minutes.
    if (facts_.durationMs > limits.maxDurationMs) {
        return {MediaErrorKind::TooCostly, "the video says it lasts " +
                                               std::to_string(facts_.durationMs / 60000) +
                                               " minutes, longer than allowed"};
    }
    return {};
}

void OpenedVideo::ReadFacts() {
    facts_.container = format_->iformat->name;
    // FFmpeg's duration is in microseconds, so it is divided by 1000 for milliseconds; an unknown
    // or negative duration gives 0.
    facts_.durationMs = format_->duration > 0 ? format_->duration / 1000 : 0;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        if (codec->codec_type != AVMEDIA_TYPE_AUDIO && codec->codec_type != AVMEDIA_TYPE_SUBTITLE) {
            continue;
        }
        MediaTrack track;
        // The stream's index in the container, not its place in tracks, since other streams are
        // skipped.
        track.index = int(i);
        track.kind =
            codec->codec_type == AVMEDIA_TYPE_AUDIO ? TrackKind::Audio : TrackKind::Subtitle;
        track.codec = avcodec_get_name(codec->codec_id);
        track.language = Tag(stream->metadata, "language");
        track.title = Tag(stream->metadata, "title");
        track.isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
        track.decodable = IsBuiltInCodec(codec->codec_id);
        if (track.kind == TrackKind::Audio) {
            track.channels = codec->ch_layout.nb_channels;
            track.sampleRate = codec->sample_rate;
        } else if (const AVCodecDescriptor* d = avcodec_descriptor_get(codec->codec_id)) {
            track.text = (d->props & AV_CODEC_PROP_TEXT_SUB) != 0;
            track.bitmap = (d->props & AV_CODEC_PROP_BITMAP_SUB) != 0;
        }
        facts_.tracks.push_back(std::move(track));
    }
}

void OpenedVideo::ReadOnly(int keep, const MediaLimits& limits) {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        // A keep that matches no stream discards every one of them.
        format_->streams[i]->discard = int(i) == keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    // For example, a 2-hour video with readBaseSeconds 30 and minSpeed 8 gets 30 + 7200 / 8 = 930
    // s. A video of unknown length is budgeted as six hours: 30 + 21600 / 8 = 2730 s.
    const std::int64_t lengthMs = facts_.durationMs > 0 ? facts_.durationMs : limits.maxDurationMs;
    // A minSpeed of 0 or less counts as 1, so the division cannot be by zero.
    const int speed = std::max(limits.minSpeed, 1);
    stop_.Restart(std::chrono::seconds(limits.readBaseSeconds + lengthMs / 1000 / speed));
}

MediaError OpenedVideo::Failure(int code, std::string_view during) {
    const std::string what(during);
    // The stop's reason is tested first, then the Source's read failure, then out of memory, and
    // only then is the error taken as damaged data. code is consulted only in the last two cases,
    // so it may even be a success.
    switch (stop_.reason()) {
        case ReadingStop::Reason::Cancelled:
            return {MediaErrorKind::Cancelled, "cancelled while " + what};
        case ReadingStop::Reason::OutOfTime:
            return {MediaErrorKind::TooCostly,
                    "no end after " + std::to_string(stop_.budget().count()) + " s of " + what};
        case ReadingStop::Reason::None:
            break;
    }
    if (source_ != nullptr && source_->failed) {
        return {MediaErrorKind::Io, "the file could not be read while " + what};
    }
    if (code == AVERROR(ENOMEM)) {
        return {MediaErrorKind::TooCostly, "out of memory while " + what};
    }
    return {MediaErrorKind::Truncated,
            "damaged or cut short (" + ErrorText(code) + ") while " + what};
}

}  // namespace varneth::pack::media
