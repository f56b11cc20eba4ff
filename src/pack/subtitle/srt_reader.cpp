// SRT cues: a number, "hh:mm:ss,mmm --> hh:mm:ss,mmm", then text up to a blank line. A timing line
// is what starts a cue: files lose their numbers, their blank lines or the last line end, and a
// cue's text may itself hold a blank line; none of that should lose a cue.
#include <algorithm>

#include "pack/subtitle/timed_blocks.h"

namespace varneth::pack {
namespace {

bool IsNumber(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    const std::string_view digits = line.substr(first, last - first + 1);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

SubtitleDocument ReadSrt(std::string_view utf8) {
    SubtitleDocument document = StartTimedDocument(CueFormat::Srt, utf8);
    bool inCue = false;
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;        // after the last line with text
    std::size_t textEndBefore = 0;  // before that line, when it is a bare number
    bool lastLineIsNumber = false;
    const auto finish = [&](bool nextCueFollows) {
        if (!inCue)
            return;
        // The number of the next cue is no text of this one.
        const std::size_t end = nextCueFollows && lastLineIsNumber ? textEndBefore : textEnd;
        document.cues.back().text = utf8.substr(textBegin, std::max(end, textBegin) - textBegin);
    };
    WalkTimedBlocks(
        document, [] {},  // a blank line may stand inside a cue's text: the next cue decides
        [&](SubtitleCue&, const TimingLine&, std::size_t begin) {
            finish(true);
            inCue = true;
            textBegin = textEnd = textEndBefore = begin;
            lastLineIsNumber = false;
        },
        [&](std::string_view line, std::size_t lineEnd) {
            if (!inCue)
                return;  // a number, or noise, before the first cue
            lastLineIsNumber = IsNumber(line);
            textEndBefore = textEnd;
            textEnd = lineEnd;
        });
    finish(false);
    return document;
}

}  // namespace varneth::pack
