#pragma once
// A video opened for reading, hostile input all the way: FFmpeg reads it only through our own
// reader of the one file (the native-file seam's name for it), never by its name, so no name
// ("http://...", "concat:...") ever reaches one of FFmpeg's protocols, and a container that points
// at other files ("references", playlists) opens nothing. Only the containers and decoders built
// in take part; probing, streams, time and cancel are bounded by MediaLimits and a stop flag that
// FFmpeg's interrupt callback and our reader both check.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "pack/media/media_error.h"
#include "pack/media/media_limits.h"
#include "pack/media/video_facts.h"

struct AVFormatContext;
struct AVIOContext;

namespace varneth::pack::media {

// Why reading stopped early, as the interrupt callback saw it.
class ReadingStop {
  public:
    enum class Reason { None, Cancelled, OutOfTime };
    ReadingStop(const std::atomic<bool>* cancel, std::chrono::seconds budget);
    void Restart(std::chrono::seconds budget);
    bool Check();
    Reason reason() const { return reason_; }
    std::chrono::seconds budget() const { return budget_; }

  private:
    const std::atomic<bool>* cancel_;
    std::chrono::seconds budget_;
    std::chrono::steady_clock::time_point deadline_;
    Reason reason_ = Reason::None;
};

class OpenedVideo {
  public:
    // Opens `file` and reads what its header says. The error is None on success, and `out` holds
    // the video then.
    static MediaError Open(const std::filesystem::path& file, const MediaLimits& limits,
                           const std::atomic<bool>* cancel, std::unique_ptr<OpenedVideo>& out);
    ~OpenedVideo();
    OpenedVideo(const OpenedVideo&) = delete;
    OpenedVideo& operator=(const OpenedVideo&) = delete;

    AVFormatContext* format() { return format_; }
    const VideoFacts& facts() const { return facts_; }
    // The file's own time zero, in microseconds: a player shows subtitles against it.
    std::int64_t originMicroseconds() const { return origin_; }

    // Starts the reading of the streams: every stream but `keep` is dropped by the container
    // reader itself, and the time allowed is that of the video's length (MediaLimits).
    void ReadOnly(int keep, const MediaLimits& limits);

    // Whether reading must stop now (cancelled, out of time).
    bool Stopped() { return stop_.Check(); }
    // The error a failed FFmpeg call stands for: cancelled, too slow, unreadable or truncated.
    MediaError Failure(int code, std::string_view during);
    struct Source;

  private:
    OpenedVideo(const std::atomic<bool>* cancel, const MediaLimits& limits);
    MediaError OpenFormat(const std::filesystem::path& file, const MediaLimits& limits);
    void ReadFacts();

    ReadingStop stop_;
    std::unique_ptr<Source> source_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    VideoFacts facts_;
    std::int64_t origin_ = 0;
};

// FFmpeg's message for an error code.
std::string ErrorText(int code);

}  // namespace varneth::pack::media
