// Writing cues out: SRT afresh, ASS and WebVTT over their own source, so that what no conversion
// touched (script info, styles, fonts, comments, untouched events) stays byte for byte.
#include <string>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {
namespace {

// Each line end that LineEndLength finds is written as lineEnd, so "a\r\nb" with "\n" becomes
// "a\nb". The index skips the remaining bytes of a two-byte end.
void AppendWithLineEnds(std::string& out, std::string_view text, std::string_view lineEnd) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t length = LineEndLength(text, i)) {
            out.append(lineEnd);
            i += length - 1;
        } else {
            out.push_back(text[i]);
        }
    }
}

// An edited event: its times and text rewritten, every other field as it was.
void AppendAssEvent(std::string& out, const SubtitleDocument& document, const SubtitleCue& cue) {
    // The part after the first colon is split into exactly as many fields as the Format line
    // names, so the last field keeps any commas its text holds. The part up to and including the
    // colon is copied unchanged.
    const std::string_view line = cue.sourceLine;
    const std::size_t colon = line.find(':');
    const std::vector<std::string_view> fields =
        SplitAssFields(line.substr(colon + 1), document.assFields.size());
    if (fields.size() != document.assFields.size()) {
        out.append(line);  // cannot happen for a line the reader took; keep it rather than lose it
        return;
    }
    out.append(line.substr(0, colon + 1));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        const std::string_view name = document.assFields[i];
        const bool start = EqualsAsciiNoCase(name, "Start");
        // The text is taken to be the last field: when the text was edited, that field is replaced
        // whatever its name.
        if (i + 1 == fields.size() && cue.textEdited) {
            out.append(cue.text);
        } else if (cue.timesEdited && (start || EqualsAsciiNoCase(name, "End"))) {
            const std::string_view field = fields[i];
            // The field's leading spaces and tabs are kept, so "Dialogue: 0, 0:00:01.00" keeps its
            // space before the new time.
            out.append(field.substr(0, field.find_first_not_of(" \t")));
            AppendAssTime(out, start ? cue.startMs : cue.endMs);
        } else {
            out.append(fields[i]);
        }
    }
}

// The line just before a WebVTT timing line, when it names the cue.
std::string_view CueIdentifier(std::string_view source, const SubtitleCue& cue) {
    // The cue's sourceLine must point into source. The function steps back over the one line end
    // before the timing line and takes the line before that. It returns empty when the timing line
    // opens the source, or when the line before is blank, the WEBVTT header or another timing
    // line.
    const auto lineBegin = static_cast<std::size_t>(cue.sourceLine.data() - source.data());
    std::string_view before = source.substr(0, lineBegin);
    if (before.empty() || (before.back() != '\n' && before.back() != '\r'))
        return {};
    // A "\r\n" is removed as one end; otherwise the single '\r' or '\n' found above is removed.
    before.remove_suffix(before.size() >= 2 && before.substr(before.size() - 2) == "\r\n" ? 2 : 1);
    const std::size_t start = before.find_last_of("\r\n");
    const std::string_view line =
        start == std::string_view::npos ? before : before.substr(start + 1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.substr(0, 6) == "WEBVTT" ||
        line.find("-->") != std::string_view::npos)
        return {};
    return line;
}

}  // namespace

// Each cue is numbered by its position in `cues`. The texts are indexed alongside it, so `texts`
// must be at least as long as `cues`. The reserve allows 48 bytes per cue for the number, the
// timing line and the line ends.
std::string WriteSrt(const std::vector<const SubtitleCue*>& cues,
                     const std::vector<std::string_view>& texts, std::string_view lineEnd) {
    std::string out;
    std::size_t size = 0;
    for (std::string_view text : texts)
        size += text.size() + 48;
    out.reserve(size);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        out.append(std::to_string(i + 1)).append(lineEnd);
        AppendSrtTime(out, cues[i]->startMs);
        out.append(" --> ");
        AppendSrtTime(out, cues[i]->endMs);
        out.append(lineEnd);
        AppendWithLineEnds(out, texts[i], lineEnd);
        // One line end closes the text, and the second leaves the blank line that ends an SRT
        // block.
        out.append(lineEnd).append(lineEnd);
    }
    return out;
}

// The source is copied between event lines, and pos only moves forward. Cues must therefore be in
// source order, with each sourceLine inside source.
std::string WriteAss(const SubtitleDocument& document) {
    const std::string_view source = document.source;
    std::string out;
    out.reserve(source.size());
    std::size_t pos = 0;
    for (const SubtitleCue& cue : document.cues) {
        const auto lineBegin = static_cast<std::size_t>(cue.sourceLine.data() - source.data());
        const std::size_t lineEnd = lineBegin + cue.sourceLine.size();
        out.append(source.substr(pos, lineBegin - pos));
        if (cue.dropped) {
            // A dropped event skips its line end too, so no blank line is left where it was.
            pos = lineEnd + LineEndLength(source, lineEnd);
            continue;
        }
        if (cue.timesEdited || cue.textEdited)
            AppendAssEvent(out, document, cue);
        else
            out.append(cue.sourceLine);
        // pos stops at the end of the line, so the line end after a kept event is copied with the
        // next stretch of source.
        pos = lineEnd;
    }
    out.append(source.substr(pos));
    return out;
}

// With no cues, the source is returned as it is. Otherwise only the source before the first cue is
// kept from outside the cues; the rest is rebuilt cue by cue with document.lineEnd.
std::string WriteVtt(const SubtitleDocument& document) {
    const std::string_view source = document.source;
    if (document.cues.empty())
        return std::string(source);
    std::string out;
    out.reserve(source.size());
    // The header and the blocks before the first cue, as they were.
    const std::string_view firstId = CueIdentifier(source, document.cues.front());
    std::string_view header = source.substr(
        0,
        static_cast<std::size_t>(
            (firstId.empty() ? document.cues.front().sourceLine : firstId).data() - source.data()));
    // Trailing line ends are trimmed so that exactly one line end and then one blank line separate
    // the header from the first cue.
    while (!header.empty() && (header.back() == '\n' || header.back() == '\r'))
        header.remove_suffix(1);
    // A source whose first cue stands at its very start has an empty header and gets "WEBVTT".
    out.append(header.empty() ? "WEBVTT" : header).append(document.lineEnd);
    for (const SubtitleCue& cue : document.cues) {
        if (cue.dropped)
            continue;
        out.append(document.lineEnd);
        if (const std::string_view id = CueIdentifier(source, cue); !id.empty())
            out.append(id).append(document.lineEnd);
        if (cue.timesEdited) {
            AppendVttTime(out, cue.startMs);
            out.append(" --> ");
            AppendVttTime(out, cue.endMs);
            // Any settings after the times, such as "line:0", are copied from the original timing
            // line.
            const auto timing = ParseTimingLine(cue.sourceLine);
            if (timing && !timing->settings.empty())
                out.append(" ").append(timing->settings);
        } else {
            out.append(cue.sourceLine);
        }
        out.append(document.lineEnd);
        AppendWithLineEnds(out, cue.text, document.lineEnd);
        // A cue with empty text gets no second line end; the blank line before the next cue is
        // written at the top of the loop.
        if (!cue.text.empty())
            out.append(document.lineEnd);
    }
    return out;
}

}  // namespace varneth::pack
