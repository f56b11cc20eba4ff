/*
 * Synchronises one subtitle file to a video and, when allowed, writes the retimed subtitle.
 * SyncSubtitleFile reads the file whole within the size limit, decodes and parses it, and asks
 * SyncToVideo for a time map. It then builds a preview of the first spoken cues and converts the
 * original bytes again through ConvertEntryText with that map. The output is written through a
 * PartFile committed into the output's folder. ReportOf turns a SyncedFile into a SyncReport,
 * taking its message from the first failure found.
 */
#include "pack/extract/synced_file.h"

#include <algorithm>
#include <utility>

#include "pack/encoding/subtitle_text.h"
#include "pack/extract/entry_conversion.h"
#include "pack/extract/part_file.h"
#include "pack/subtitle/time_map.h"
#include "pack/sync/spoken_cues.h"
#include "pack/system/read_only_file.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

// The whole subtitle, refused past the size a subtitle is converted at: a file that large is no
// subtitle, and reading it whole would cost what it claims.
PackError ReadSubtitleFile(const std::filesystem::path& path, std::string& bytes) {
    native::ReadOnlyFile file;
    if (const std::error_code error = file.Open(path)) {
        // A missing file is reported as NotFound, and any other open failure as Io.
        const bool missing = error == std::errc::no_such_file_or_directory;
        return {missing ? PackErrorKind::NotFound : PackErrorKind::Io,
                "cannot open " + Utf8FromPath(path) + ": " + error.message()};
    }
    // The size is checked before the buffer is allocated, so an oversized file is refused without
    // reading any of it.
    if (!IsRecodedWhole(file.size()))
        return {PackErrorKind::LimitReached, "the subtitle is larger than 32 MB"};
    bytes.resize(static_cast<std::size_t>(file.size()));
    std::size_t have = 0;
    // ReadAt may return fewer bytes than asked for, so the loop keeps reading at the next offset
    // until the buffer is full or the file ends.
    while (have < bytes.size()) {
        const std::int64_t got = file.ReadAt(have, bytes.data() + have, bytes.size() - have);
        if (got < 0)
            return {PackErrorKind::Io, "cannot read " + Utf8FromPath(path)};
        if (got == 0)
            break;  // it shrank since it was opened: what is there is the subtitle
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return {};
}

std::string FirstLine(const SubtitleCue& cue, CueFormat format) {
    std::string text = PlainCueText(cue, format);
    // Only the text before the first newline is kept; a cue with no newline is returned whole.
    if (const std::size_t end = text.find('\n'); end != std::string::npos)
        text.resize(end);
    return text;
}

std::vector<MovedCue> FirstSpokenCues(const SubtitleDocument& document, const TimeMap& map) {
    std::vector<MovedCue> moved;
    const std::vector<char> spoken = SpokenCues(document);
    // Cues are scanned in order and only spoken ones are collected, stopping at kMovedCuesShown;
    // if there are fewer spoken cues, fewer are returned.
    for (std::size_t i = 0; i < document.cues.size() && moved.size() < kMovedCuesShown; ++i) {
        const SubtitleCue& cue = document.cues[i];
        // The after-time is the start passed through MapTime, and a mapped time below zero is
        // shown as 0.
        if (spoken[i])
            moved.push_back({cue.startMs,
                             std::max<std::int64_t>(0, MapTime(map, cue.startMs, cue.startMs)),
                             FirstLine(cue, document.format)});
    }
    return moved;
}

PackError Write(const SyncFileRequest& request, std::string_view bytes,
                std::filesystem::path& written) {
    // An output path with no folder part is written in the current folder, ".".
    TargetFolder folder(request.out.has_parent_path() ? request.out.parent_path()
                                                      : std::filesystem::path("."));
    PartFile part;
    // The part file is created in the target folder itself, given as an empty relative folder.
    if (PackError error = part.Create(folder, {}); !error.ok())
        return error;
    if (PackError error = part.Write(bytes); !error.ok())
        return error;
    // The name is wanted in the held folder itself, by the folder's own path.
    FreeNames names;
    // FreeNames is new for each call, so only a file already on disk can push the name to "name
    // (2).ext", and only when overwrite is false.
    return part.Commit(folder.path() / request.out.filename(), request.overwrite, names, written);
}

}  // namespace

SyncedFile SyncSubtitleFile(const SyncFileRequest& request, const std::atomic<bool>* cancel,
                            const SyncProgress& progress) {
    SyncedFile out;
    std::string original;
    if (out.error = ReadSubtitleFile(request.subtitle, original); !out.error.ok())
        return out;
    // No encoding is forced (nullopt); a cancel during decoding returns CancelledError before any
    // parsing.
    DecodedSubtitle decoded = DecodeForConversion(original, std::nullopt, cancel);
    if (decoded.cancelled) {
        out.error = CancelledError();
        return out;
    }
    const SubtitleDocument document = ReadSubtitle(decoded.utf8);
    if (document.format == CueFormat::Unknown) {
        out.error = {PackErrorKind::Unsupported, "not a text subtitle this program reads"};
        return out;
    }
    // The decoded copy is released before the video is read; from here on only document and
    // original are used.
    decoded = {};
    out.video = SyncToVideo(document, request.video, request.sync, cancel, progress);
    if (!out.video.error.ok())
        return out;
    // The preview is filled even for a refused map, so it shows what the sync would do.
    out.firstCues = FirstSpokenCues(document, out.video.result.map);
    // An empty output path, or a refused map without evenIfRefused, returns here with nothing
    // written and written left empty.
    if (request.out.empty() || (!out.video.result.accepted() && !request.evenIfRefused))
        return out;
    Conversion conversion;
    // The conversion starts from the original bytes rather than the parsed document, with only the
    // time map set.
    conversion.subtitle.timeMap = out.video.result.map;
    ConvertedEntry converted = ConvertEntryText(original, conversion, cancel);
    if (out.error = std::move(converted.error); !out.error.ok())
        return out;
    out.notes = std::move(converted.notes);
    out.error = Write(request, converted.bytes, out.written);
    return out;
}

SyncReport ReportOf(const SyncedFile& synced) {
    SyncReport report;
    report.error = synced.error;
    const SyncResult& result = synced.video.result;
    // Only the first failure sets the message: a read or write error first, then a media error,
    // then a refusal.
    if (!synced.error.ok()) {
        report.message = UserMessage(synced.error.kind);
    } else if (!synced.video.error.ok()) {
        report.mediaError = MediaErrorName(synced.video.error.kind);
        report.message = UserMessage(synced.video.error.kind);
    } else if (!result.accepted()) {
        report.refusal = SyncRefusalName(result.refusal);
        report.message = SyncRefusalMessage(result.refusal);
    }
    // Sync figures are reported whenever the video sync succeeded with a reference, including when
    // the map was refused.
    if (synced.video.error.ok() && synced.video.reference != SyncReference::None) {
        report.reference = SyncReferenceName(synced.video.reference);
        report.offsetMs = result.map.offsetMs;
        report.scale = TimeMapScale(result.map);
        if (result.map.frameRate)
            report.frameRate = FrameRateChangeText(*result.map.frameRate);
        report.splits = result.map.splits.size();
        report.scoreBefore = result.scoreBefore;
        report.scoreAfter = result.scoreAfter;
        report.startsBefore = result.startsBefore;
        report.startsAfter = result.startsAfter;
        report.summary = SyncSummary(result);
        report.suggestion = SyncSuggestion(result);
        // Clarity is given only when the result has some evidence.
        if (result.evidence > 0)
            report.clarity = SyncClarity(result);
        // For a refused map the summary is kept, with the reason for the refusal added in
        // parentheses.
        if (!result.accepted())
            report.summary += " (" + SyncRefusalText(result) + ")";
    }
    for (const MovedCue& cue : synced.firstCues)
        report.firstCues.push_back({cue.beforeMs, cue.afterMs, cue.text});
    report.written = synced.written;
    return report;
}

}  // namespace varneth::pack
