/*
 * Detects a subtitle's format from its content, hands the text to the reader for that format,
 * names formats for notes, and splits a cue's text into its lines. DetectSubtitleFormat skips one
 * UTF-8 mark and looks at the first 64 KiB for bitmap signs, a VobSub index or a WebVTT header.
 * Failing those, it scans up to 10000 lines for an ASS marker or an SRT timing line, whichever
 * comes first. ReadSubtitle strips a mark and detects again only when a second mark follows. A
 * format with no reader gives an empty document that borrows the source. Own keeps rewritten text
 * in the document, so cues can point at it as they point at the source.
 */
#include "pack/subtitle/subtitle_document.h"

#include <algorithm>

#include "pack/base/sniff_bytes.h"
#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/subtitle_clock.h"

namespace varneth::pack {
namespace {

// The line is trimmed by TrimAssSpaces and compared without ASCII case, so "  [events]" matches
// "[Events]"; a line shorter than the prefix never matches.
bool StartsWithNoCaseAfterSpaces(std::string_view line, std::string_view prefix) {
    line = TrimAssSpaces(line);
    return line.size() >= prefix.size() && EqualsAsciiNoCase(line.substr(0, prefix.size()), prefix);
}

}  // namespace

// A deque's emplace_back never moves the strings already held, so views handed out earlier stay
// valid. The view returned is of the stored string, not of the argument.
std::string_view SubtitleDocument::Own(std::string text) {
    return ownedText.emplace_back(std::move(text));
}

// The return after the switch catches a value outside the listed enumerators.
std::string_view CueFormatName(CueFormat format) {
    switch (format) {
        case CueFormat::Srt:
            return "SRT";
        case CueFormat::Ass:
            return "ASS";
        case CueFormat::WebVtt:
            return "WebVTT";
        case CueFormat::Bitmap:
            return "bitmap";
        case CueFormat::BitmapIndex:
            return "idx";
        case CueFormat::Unknown:
            return "unknown";
    }
    return "unknown";
}

// The order of the checks settles ties. Bitmap is tested before index, index before WebVTT, and
// WebVTT before the line scan, so a file with a NUL byte in its first 64 KiB is Bitmap even if it
// begins "WEBVTT".
CueFormat DetectSubtitleFormat(std::string_view utf8) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    // VobSub's MPEG stream and Blu-ray's PGS segments are pictures: their headers and timestamps
    // hold zero bytes, which no text subtitle has.
    const std::string_view head = utf8.substr(0, 64 * 1024);
    if (IsBitmapSubtitle(head) || head.find('\0') != std::string_view::npos)
        return CueFormat::Bitmap;
    // "\ntimestamp: " is matched anywhere in the head. Because of the leading '\n', it never
    // matches on the very first line.
    if (head.substr(0, 19) == "# VobSub index file" ||
        head.find("\ntimestamp: ") != std::string_view::npos)
        return CueFormat::BitmapIndex;
    if (head.substr(0, 6) == "WEBVTT")
        return CueFormat::WebVtt;
    // The first lines that say something decide: a section header or an event means ASS.
    for (std::size_t pos = 0, lines = 0; pos < utf8.size() && lines < 10000; ++lines) {
        const std::size_t eol = LineEndAt(utf8, pos);
        const std::string_view line = utf8.substr(pos, eol - pos);
        // The next line starts past this line's end sequence, whatever length LineEndLength
        // reports for it.
        pos = eol + LineEndLength(utf8, eol);
        if (StartsWithNoCaseAfterSpaces(line, "[Script Info]") ||
            StartsWithNoCaseAfterSpaces(line, "[Events]") ||
            StartsWithNoCaseAfterSpaces(line, "[V4") ||
            StartsWithNoCaseAfterSpaces(line, "Dialogue:"))
            return CueFormat::Ass;
        if (ParseTimingLine(line))
            return CueFormat::Srt;
    }
    return CueFormat::Unknown;
}

SubtitleDocument ReadSubtitle(std::string_view utf8) {
    return ReadSubtitle(utf8, DetectSubtitleFormat(utf8));
}

// For Bitmap, BitmapIndex and Unknown, no reader runs. The document keeps its default Unknown
// format and has no cues, only the source with any mark removed.
SubtitleDocument ReadSubtitle(std::string_view utf8, CueFormat format) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8.remove_prefix(3);
        // Detection looked past one mark only: a second one is the text's first character.
        if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
            format = DetectSubtitleFormat(utf8);
    }
    switch (format) {
        case CueFormat::Ass:
            return ReadAss(utf8);
        case CueFormat::Srt:
            return ReadSrt(utf8);
        case CueFormat::WebVtt:
            return ReadVtt(utf8);
        default:
            break;
    }
    SubtitleDocument document;
    document.source = utf8;
    return document;
}

// For ASS, a "\N" or "\n" inside a {...} override block is skipped with the block. The loop stops
// one short of the end so text[i + 1] stays in range, and a trailing backslash stays text.
// Example: "a{\N}b\Nc" gives "a{\N}b" and "c". ASS always yields at least one line, empty for
// empty text. The other formats yield none for empty text, and no empty last line after a trailing
// line end.
std::vector<std::string_view> CueLines(std::string_view text, CueFormat format) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    if (format == CueFormat::Ass) {
        // A break inside an override block is no break; an unterminated "{" is text.
        bool closed = true;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '{' && closed) {
                const std::size_t close = text.find('}', i);
                closed = close != std::string_view::npos;
                if (closed)
                    i = close;
                continue;
            }
            if (text[i] == '\\' && (text[i + 1] == 'N' || text[i + 1] == 'n')) {
                lines.push_back(text.substr(start, i - start));
                start = i + 2;
                ++i;
            }
        }
        lines.push_back(text.substr(start));
        return lines;
    }
    while (start < text.size()) {
        const std::size_t eol = LineEndAt(text, start);
        lines.push_back(text.substr(start, eol - start));
        start = eol + LineEndLength(text, eol);
    }
    return lines;
}

}  // namespace varneth::pack
