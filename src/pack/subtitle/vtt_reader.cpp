// WebVTT cues: after the "WEBVTT" header block, blocks separated by blank lines; a cue block has
// an optional identifier, a timing line with optional settings, then its text. NOTE, STYLE and
// REGION blocks are no cues.
#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {
namespace {

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool StartsWithWord(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word &&
           (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

// "line:0", "line:3" or "line:10%" put a cue near the top; negative numbers count from the bottom.
std::int8_t AlignmentFromSettings(std::string_view settings) {
    const std::size_t at = settings.find("line:");
    if (at == std::string_view::npos)
        return 0;
    std::string_view value = settings.substr(at + 5);
    value = value.substr(0, value.find_first_of(" \t,"));
    if (value.empty() || value.front() == '-')
        return 0;
    int number = 0;
    for (char c : value.substr(0, 4)) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
    }
    const bool percent = value.back() == '%';
    return (percent ? number < 50 : true) ? 8 : 0;
}

}  // namespace

SubtitleDocument ReadVtt(std::string_view utf8) {
    SubtitleDocument document;
    document.format = CueFormat::WebVtt;
    document.source = utf8;
    if (const std::size_t eol = LineEndAt(utf8, 0); LineEndLength(utf8, eol) == 2)
        document.lineEnd = "\r\n";

    enum class Block { Header, Skipped, Cue, Between } block = Block::Header;
    std::size_t textBegin = 0;
    const auto finish = [&](std::size_t end) {
        if (block == Block::Cue)
            document.cues.back().text = utf8.substr(textBegin, end - textBegin);
    };
    std::size_t lastTextEnd = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t eol = LineEndAt(utf8, pos);
        const std::string_view line = utf8.substr(pos, eol - pos);
        pos = eol + LineEndLength(utf8, eol);
        if (IsBlank(line)) {
            finish(lastTextEnd);
            block = Block::Between;
            continue;
        }
        // A timing line opens a cue wherever it stands: "-->" belongs to nothing else.
        if (const auto timing = ParseTimingLine(line)) {
            finish(lastTextEnd);
            SubtitleCue cue;
            cue.startMs = timing->startMs;
            cue.endMs = timing->endMs;
            cue.sourceLine = line;
            cue.alignment = AlignmentFromSettings(timing->settings);
            document.cues.push_back(cue);
            block = Block::Cue;
            textBegin = lastTextEnd = pos;
            continue;
        }
        if (block == Block::Cue) {
            lastTextEnd = eol;
            continue;
        }
        // Between blocks, anything else is a cue's identifier or a block that is no cue.
        if (block == Block::Between &&
            (StartsWithWord(line, "NOTE") || StartsWithWord(line, "STYLE") ||
             StartsWithWord(line, "REGION")))
            block = Block::Skipped;
    }
    finish(lastTextEnd);
    if (utf8.substr(0, 6) != "WEBVTT")
        document.notes.emplace_back("no WEBVTT header");
    return document;
}

}  // namespace varneth::pack
