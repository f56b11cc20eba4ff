#pragma once
// What a synchronisation of one subtitle to its video came to, as the window and the tool's JSON
// carry it: plain figures and words, made where the video was read (the capped child), so that
// the window shows them without linking anything that reads a video. The words for the user are
// Chinese and plain text: a title from the video is never markup.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/base/pack_error.h"

namespace varneth::pack {

struct SyncReportCue {
    std::int64_t beforeMs = 0;
    std::int64_t afterMs = 0;
    std::string text;
    bool operator==(const SyncReportCue&) const = default;
};

struct SyncReport {
    PackError error;            // the subtitle could not be read, or the result not written
    std::string mediaError;     // the video's error by name ("no-audio-track"), empty when none
    std::string refusal;        // the refusal by name ("poor-fit"), empty when accepted
    std::string message;        // for the user, Chinese: why it failed or was refused
    std::string reference;      // "speech" or "text track"
    std::int64_t offsetMs = 0;  // of the first piece
    double scale = 1;           // the frame-rate change as a factor
    std::string frameRate;      // "25:23.976", empty when none
    std::size_t splits = 0;
    double scoreBefore = 0;
    double scoreAfter = 0;
    // Against speech: the share of cue starts that meet an onset of speech. Where speech is dense
    // (a reading, a talk) the time score hardly moves and this is what tells a good fit.
    double startsBefore = 0;
    double startsAfter = 0;
    std::string summary;  // "offset +1.250 s, 25:23.976; fit 31% -> 92%, starts 3% -> 70%"
    // A refused map as the user may still have it, Chinese: "最可能：提前 2.45 秒，把握不足"; empty
    // when nothing was found worth offering (no speech, no spoken lines, already in time).
    std::string suggestion;
    // How far the chosen map stands above the best other (2 is twice its evidence); 0 unknown.
    double clarity = 0;
    std::vector<SyncReportCue> firstCues;
    std::filesystem::path written;  // empty when nothing was written

    [[nodiscard]] bool accepted() const {
        return error.ok() && mediaError.empty() && refusal.empty();
    }
    bool operator==(const SyncReport&) const = default;
};

}  // namespace varneth::pack
