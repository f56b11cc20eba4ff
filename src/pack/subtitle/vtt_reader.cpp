// WebVTT cues: after the "WEBVTT" header block, blocks separated by blank lines; a cue block has
// an optional identifier, a timing line with optional settings, then its text. NOTE, STYLE and
// REGION blocks are no cues.
#include "pack/subtitle/timed_blocks.h"

namespace varneth::pack {
namespace {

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
    SubtitleDocument document = StartTimedDocument(CueFormat::WebVtt, utf8);
    enum class Block { Header, Skipped, Cue, Between } block = Block::Header;
    std::size_t textBegin = 0;
    std::size_t lastTextEnd = 0;
    const auto finish = [&] {
        if (block == Block::Cue)
            document.cues.back().text = utf8.substr(textBegin, lastTextEnd - textBegin);
    };
    WalkTimedBlocks(
        document,
        [&] {
            finish();
            block = Block::Between;
        },
        [&](SubtitleCue& cue, const TimingLine& timing, std::size_t begin) {
            finish();
            cue.alignment = AlignmentFromSettings(timing.settings);
            block = Block::Cue;
            textBegin = lastTextEnd = begin;
        },
        [&](std::string_view line, std::size_t lineEnd) {
            if (block == Block::Cue) {
                lastTextEnd = lineEnd;
                return;
            }
            // Between blocks, anything else is a cue's identifier or a block that is no cue.
            if (block == Block::Between &&
                (StartsWithWord(line, "NOTE") || StartsWithWord(line, "STYLE") ||
                 StartsWithWord(line, "REGION")))
                block = Block::Skipped;
        });
    finish();
    if (utf8.substr(0, 6) != "WEBVTT")
        document.notes.emplace_back("no WEBVTT header");
    return document;
}

}  // namespace varneth::pack
