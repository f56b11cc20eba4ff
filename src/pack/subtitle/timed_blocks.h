#pragma once
// SRT and WebVTT are read the same way: line by line, a timing line opening a cue wherever it
// stands ("-->" belongs to nothing else), blank lines and other lines meaning what each format
// says. One walk serves both readers, so that a fix to how lines are cut or cues are opened
// reaches both; each reader only says what a blank line and a line of text mean to it.
#include <string_view>

#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

// Nothing but spaces and tabs.
inline bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A document of `format` reading `utf8`, with the source's own line end for what is written.
inline SubtitleDocument StartTimedDocument(CueFormat format, std::string_view utf8) {
    SubtitleDocument document;
    document.format = format;
    document.source = utf8;
    if (const std::size_t eol = LineEndAt(utf8, 0); LineEndLength(utf8, eol) == 2)
        document.lineEnd = "\r\n";
    return document;
}

// Walks document.source line by line. A blank line calls onBlank(). A timing line builds its cue
// and calls onCue(cue, timing, textBegin) before adding it, so that document.cues.back() is still
// the cue before; textBegin is where the new cue's text would start. Any other line calls
// onText(line, lineEnd), lineEnd being where the line stops in the source.
template <typename OnBlank, typename OnCue, typename OnText>
void WalkTimedBlocks(SubtitleDocument& document, OnBlank&& onBlank, OnCue&& onCue,
                     OnText&& onText) {
    const std::string_view text = document.source;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t eol = LineEndAt(text, pos);
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + LineEndLength(text, eol);
        if (IsBlankLine(line)) {
            onBlank();
        } else if (const auto timing = ParseTimingLine(line)) {
            SubtitleCue cue;
            cue.startMs = timing->startMs;
            cue.endMs = timing->endMs;
            cue.sourceLine = line;
            onCue(cue, *timing, pos);
            document.cues.push_back(cue);
        } else {
            onText(line, eol);
        }
    }
}

}  // namespace varneth::pack
