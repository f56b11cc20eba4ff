#pragma once
// One small model of a text subtitle, read from SRT, ASS/SSA or WebVTT: cues with a start, an end
// and lines of text, and ASS's layer, style and position where the file has them. A document
// borrows the text it was read from (cues point into it), so reading a 5 MB file costs no copy of
// its lines; text a conversion rewrites lives in the document itself. The conversions mark cues
// dropped or edited rather than erase them, so that ASS is written back with every line nobody
// changed kept byte for byte.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "pack/subtitle/subtitle_clock.h"

namespace varneth::pack {

enum class CueFormat { Unknown, Srt, Ass, WebVtt, Bitmap, BitmapIndex };

// "SRT", "ASS", "WebVTT", "bitmap", "idx" and "unknown", as notes and the tool print them.
std::string_view CueFormatName(CueFormat format);

// By content: a NUL byte or a bitmap's own header is Bitmap, "# VobSub index file" an index,
// "WEBVTT" at the start WebVTT, "[Script Info]", "[Events]" or a Dialogue line ASS, a timing line
// with "-->" SRT.
CueFormat DetectSubtitleFormat(std::string_view utf8);

struct SubtitleCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    // The text as the source marks it up: ASS's Text field with its overrides and "\N" breaks,
    // or SRT/WebVTT lines joined by their line ends. Split it with CueLines.
    std::string_view text;
    std::string_view style;       // ASS only
    std::string_view sourceLine;  // ASS: the event line; SRT/WebVTT: the timing line
    std::int32_t layer = 0;       // ASS only
    std::int8_t alignment = 0;    // 1-9 as on a numeric keypad (8 is top), 0 when not marked
    bool dropped = false;
    bool timesEdited = false;
    bool textEdited = false;
};

struct SubtitleDocument {
    SubtitleDocument() = default;
    // Cues point into ownedText: a copy would point into the original's.
    SubtitleDocument(const SubtitleDocument&) = delete;
    SubtitleDocument& operator=(const SubtitleDocument&) = delete;
    SubtitleDocument(SubtitleDocument&&) = default;
    SubtitleDocument& operator=(SubtitleDocument&&) = default;

    CueFormat format = CueFormat::Unknown;
    std::string_view source;                  // the text read; the document must not outlive it
    std::vector<SubtitleCue> cues;            // in source order
    std::vector<SubtitleCue> karaokeLines;    // ASS: Comment events timed by "\k", never written
    std::vector<std::string> notes;           // what the reader could not take, for the user
    std::vector<std::string_view> assFields;  // ASS: the Format line's field names, in order
    std::string_view lineEnd = "\n";          // the source's own, for what is written
    std::deque<std::string> ownedText;        // text the conversions rewrote (stable addresses)

    // Keeps `text` in the document and returns a view of it for a cue.
    std::string_view Own(std::string text);
};

// Never fails: a file the reader cannot follow gives the cues it could read and a note.
SubtitleDocument ReadSubtitle(std::string_view utf8);
// The same, for a caller that has already asked DetectSubtitleFormat(utf8): read as `format`.
SubtitleDocument ReadSubtitle(std::string_view utf8, CueFormat format);
SubtitleDocument ReadAss(std::string_view utf8);
SubtitleDocument ReadSrt(std::string_view utf8);
SubtitleDocument ReadVtt(std::string_view utf8);

// The cue's lines without their breaks: ASS breaks at "\N" and "\n", SRT and WebVTT at line ends.
std::vector<std::string_view> CueLines(std::string_view text, CueFormat format);

// SRT of the cues not dropped, numbered from 1 in the order given; `texts` holds each cue's SRT
// text (lines joined by '\n'), parallel to `cues`.
std::string WriteSrt(const std::vector<const SubtitleCue*>& cues,
                     const std::vector<std::string_view>& texts, std::string_view lineEnd);
// The source with dropped events left out and edited ones rewritten; every other byte as it was.
std::string WriteAss(const SubtitleDocument& document);
// WebVTT: the header blocks before the first cue as they were, then the cues not dropped.
std::string WriteVtt(const SubtitleDocument& document);

}  // namespace varneth::pack
