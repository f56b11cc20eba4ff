// SRT cues: a number, "hh:mm:ss,mmm --> hh:mm:ss,mmm", then text up to a blank line. A timing line
// is what starts a cue: files lose their numbers, their blank lines or the last line end, and a
// cue's text may itself hold a blank line; none of that should lose a cue.
#include <algorithm>

#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {
namespace {

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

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
    SubtitleDocument document;
    document.format = CueFormat::Srt;
    document.source = utf8;
    if (const std::size_t eol = LineEndAt(utf8, 0); LineEndLength(utf8, eol) == 2)
        document.lineEnd = "\r\n";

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

    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t eol = LineEndAt(utf8, pos);
        const std::string_view line = utf8.substr(pos, eol - pos);
        pos = eol + LineEndLength(utf8, eol);
        if (IsBlank(line))
            continue;
        if (const auto timing = ParseTimingLine(line)) {
            finish(true);
            SubtitleCue cue;
            cue.startMs = timing->startMs;
            cue.endMs = timing->endMs;
            cue.sourceLine = line;
            document.cues.push_back(cue);
            inCue = true;
            textBegin = textEnd = textEndBefore = pos;
            lastLineIsNumber = false;
            continue;
        }
        if (!inCue)
            continue;  // a number, or noise, before the first cue
        lastLineIsNumber = IsNumber(line);
        textEndBefore = textEnd;
        textEnd = eol;
    }
    finish(false);
    return document;
}

}  // namespace varneth::pack
