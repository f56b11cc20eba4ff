/*
 * Runs a subtitle-to-video sync from the command line and reports it. Sync reads the arguments
 * through ReadSyncCommand, points SIGINT and SIGTERM at the interrupted flag that SyncSubtitleFile
 * receives as its cancel, picks a progress reporter, prints the report as text or JSON, and then
 * turns the outcome into an exit status. SyncWritten applies the same sync in place to each
 * subtitle extract has just written, and VideoLength prints header durations for a parent sizing
 * its caps.
 */
#include "sync_command.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "arguments.h"
#include "console.h"
#include "pack/base/exit_status.h"
#include "pack/encoding/language_guess.h"
#include "pack/extract/synced_file.h"
#include "pack/json/sync_report_json.h"
#include "pack/media/video_probe.h"
#include "pack/naming/video_naming.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack::tool {
namespace {

// Set only by OnInterrupt and never cleared, so once a signal arrives every later check sees a
// cancel.
std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
    interrupted.store(true);
}

// A video's failure as the exit statuses a script already tells apart.
int MediaStatus(MediaErrorKind kind) {
    // Several video failures share one status: any video the tool cannot use is Unsupported, while
    // NoSuchTrack is reported as a usage error rather than a media failure.
    switch (kind) {
        case MediaErrorKind::None:
            return 0;
        case MediaErrorKind::NotFound:
            return ExitStatus(PackErrorKind::NotFound);
        case MediaErrorKind::NotAVideo:
        case MediaErrorKind::NoAudioTrack:
        case MediaErrorKind::NoTextTrack:
        case MediaErrorKind::CodecNotBuiltIn:
            return ExitStatus(PackErrorKind::Unsupported);
        case MediaErrorKind::NoSuchTrack:
            return kUsageStatus;
        case MediaErrorKind::Truncated:
            return ExitStatus(PackErrorKind::Damaged);
        case MediaErrorKind::Cancelled:
            return ExitStatus(PackErrorKind::Cancelled);
        case MediaErrorKind::TooCostly:
            return ExitStatus(PackErrorKind::TooCostly);
        case MediaErrorKind::Io:
            return ExitStatus(PackErrorKind::Io);
    }
    // Reached only for a kind outside the listed enumerators; 1 is the read or write error status.
    return 1;
}

// Milliseconds as seconds with three decimals: 1500 gives "1.500", and -250 gives "-0.250".
std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000.0);
    return text;
}

// The audio tracks to choose from with --audio-track, by their stream numbers and languages.
void PrintAudioTracks(const VideoFacts& facts, int read) {
    // Builds one comma-separated line such as "1 jpn aac (heard), 2 und ac3 (not decoded here)",
    // using und for a track with no language. The line is printed only for two or more audio
    // tracks, because a single track leaves nothing to choose.
    std::string line;
    int count = 0;
    for (const MediaTrack& track : facts.tracks) {
        if (track.kind != TrackKind::Audio)
            continue;
        ++count;
        line += (line.empty() ? "" : ", ") + std::to_string(track.index) + " " +
                (track.language.empty() ? std::string("und") : track.language) + " " + track.codec;
        if (!track.decodable)
            line += " (not decoded here)";
        if (track.index == read)
            line += " (heard)";
    }
    if (count > 1)
        std::printf("audio tracks: %s\n", line.c_str());
}

void PrintReport(const SyncedFile& synced, const SyncReport& report) {
    // Passes -1 when the reference is not speech, so no track is marked as heard.
    PrintAudioTracks(synced.video.facts,
                     synced.video.reference == SyncReference::Speech ? synced.video.track : -1);
    // An empty reference leaves out the map and the first cues, but the written path is still
    // printed when there is one.
    if (!report.reference.empty()) {
        std::printf("reference: %s (stream %d)\n%s\n", report.reference.c_str(), synced.video.track,
                    report.summary.c_str());
        for (const SyncReportCue& cue : report.firstCues)
            std::printf("  %s -> %s  %s\n", Seconds(cue.beforeMs).c_str(),
                        Seconds(cue.afterMs).c_str(), cue.text.c_str());
    }
    if (!synced.written.empty())
        std::printf("%s\n", Utf8FromPath(synced.written).c_str());
}

}  // namespace

SyncCommand ReadSyncCommand(const std::vector<std::string>& args) {
    SyncCommand out;
    // --to and --audio-track take a value and the rest are switches; files[0] and files[1] are
    // read only after the error check below.
    const Parsed parsed = Parse(
        args, {"--to", "--audio-track"},
        {"--json", "--progress-json", "--overwrite", "--force", "--no-text-track", "--dry-run"}, 2);
    if (!parsed.error.empty()) {
        out.error = parsed.error;
        return out;
    }
    SyncFileRequest& request = out.request;
    request.subtitle = PathFromUtf8(parsed.files[0]);
    request.video = PathFromUtf8(parsed.files[1]);
    // The value must be a whole decimal string from 0 to 1,000,000. An empty string, "3x", "-1"
    // and an overflowing number (strtol gives LONG_MAX) are all refused.
    if (const auto track = parsed.value("--audio-track")) {
        char* end = nullptr;
        const long index = std::strtol(track->c_str(), &end, 10);
        if (track->empty() || *end != '\0' || index < 0 || index > 1'000'000) {
            out.error = "bad --audio-track " + *track + " (a stream number, as list shows it)";
            return out;
        }
        request.sync.audio.index = static_cast<int>(index);
    }
    request.sync.useTextTrack = !parsed.has("--no-text-track");
    request.overwrite = parsed.has("--overwrite");
    request.evenIfRefused = parsed.has("--force");
    out.json = parsed.has("--json");
    out.progressJson = parsed.has("--progress-json");
    // With --dry-run, request.out keeps its default and --to is ignored.
    if (!parsed.has("--dry-run")) {
        if (const auto to = parsed.value("--to")) {
            request.out = PathFromUtf8(*to);
        } else {
            // Beside the video and named for it, as extraction names a subtitle for a video: the
            // player finds it there. The tag is the one the subtitle's own name carries.
            const std::string name = Utf8FromPath(request.subtitle.filename());
            request.out = VideoNamer(request.video).TargetFor(name, LanguageFromName(name));
        }
    }
    return out;
}

// The exit status follows this order: a usage error from the arguments, then a failure of the
// subtitle or its file through Fail, then a video failure through MediaStatus, then
// kSyncRefusedStatus for a refused fit, and otherwise 0. The report is printed before any of these
// checks, so a failing run still shows what was learned.
int Sync(const std::vector<std::string>& args) {
    const SyncCommand command = ReadSyncCommand(args);
    if (!command.error.empty())
        return Usage(command.error);
    const SyncFileRequest& request = command.request;
    // The handlers are installed only after the arguments parse. From then on a signal sets the
    // flag instead of ending the process.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    SyncProgress progress;
    if (command.progressJson) {
        progress = [](std::int64_t at, std::int64_t length) {
            std::fprintf(stderr, "%s\n", SyncProgressToJson(at, length).c_str());
            std::fflush(stderr);
        };
    } else if (ErrorsGoToATerminal()) {
        progress = [](std::int64_t at, std::int64_t length) {
            std::fprintf(stderr, "\r\033[Klistening: %s of %s s", Seconds(at).c_str(),
                         Seconds(length).c_str());
        };
    }
    const SyncedFile synced = SyncSubtitleFile(request, &interrupted, progress);
    // Clears the terminal's progress line before the report; JSON progress lines are left as they
    // are.
    if (progress && !command.progressJson)
        std::fputs("\r\033[K", stderr);
    const SyncReport report = ReportOf(synced);
    if (command.json)
        std::fputs(SyncReportToJson(report).c_str(), stdout);
    else
        PrintReport(synced, report);
    std::fflush(stdout);
    if (!synced.error.ok())
        return Fail(synced.error);
    if (!synced.video.error.ok()) {
        std::fprintf(stderr, "varneth-pack: %s: %s\n", report.message.c_str(),
                     synced.video.error.detail.c_str());
        return MediaStatus(synced.video.error.kind);
    }
    // The note mentions --force only when it was given and a file was in fact written.
    if (!synced.video.result.accepted()) {
        std::fprintf(stderr, "varneth-pack: %s: %s%s\n", report.message.c_str(),
                     SyncRefusalText(synced.video.result).c_str(),
                     request.evenIfRefused && !synced.written.empty() ? "; written anyway (--force)"
                                                                      : "; nothing written");
        return kSyncRefusedStatus;
    }
    return 0;
}

// Each pair is synced onto itself, with overwrite set and no progress shown. One refusal or
// failure makes the whole run return kSyncRefusedStatus, even if later pairs succeed.
int SyncWritten(const std::vector<SubtitleForVideo>& written, const std::atomic<bool>* cancel) {
    int status = 0;
    for (const SubtitleForVideo& pair : written) {
        SyncFileRequest request;
        request.subtitle = pair.subtitle;
        request.video = pair.video;
        request.out = pair.subtitle;
        request.overwrite = true;
        const SyncedFile synced = SyncSubtitleFile(request, cancel);
        const SyncReport report = ReportOf(synced);
        const std::string name = Utf8FromPath(pair.subtitle);
        if (synced.done()) {
            std::fprintf(stderr, "varneth-pack: synced %s: %s\n", name.c_str(),
                         report.summary.c_str());
            continue;
        }
        status = kSyncRefusedStatus;
        std::fprintf(stderr, "varneth-pack: not synced, timing kept: %s: %s%s%s\n", name.c_str(),
                     report.message.c_str(), report.summary.empty() ? "" : ": ",
                     report.summary.c_str());
        // A cancel is checked only after a pair that was not done; in that case it returns the
        // cancelled status in place of kSyncRefusedStatus.
        if (IsCancelled(cancel))
            return ExitStatus(PackErrorKind::Cancelled);
    }
    return status;
}

int VideoLength(const std::vector<std::string>& args) {
    // No flags are accepted and every argument is a video. Each video gives one line, 0 when it
    // could not be probed, so output lines match the arguments one to one and the status is 0 even
    // if every probe failed.
    const Parsed parsed = Parse(args, {}, {}, args.size());
    if (!parsed.error.empty() || parsed.files.empty())
        return Usage(parsed.error.empty() ? "no video given" : parsed.error);
    for (const std::string& video : parsed.files) {
        const VideoProbe probe = ProbeVideo(PathFromUtf8(video));
        std::printf("%lld\n",
                    static_cast<long long>(probe.error.ok() ? probe.facts.durationMs : 0));
    }
    return 0;
}

}  // namespace varneth::pack::tool
