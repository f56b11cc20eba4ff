// Which ASS events are decoration, and a song's lines out of its effect. An event is a sign or an
// effect when its overrides place, move, clip or animate it (\pos, \move, \clip, \org, \t), when
// it is a drawing (\p1), or when it is karaoke in a style made for effects; a style is one of
// signs or effects when most of its events are, and the file uses more than one style. A song is
// an effect style with karaoke or a name that says OP, ED or song: its words stay, one cue per
// line, taken from the karaoke lines the effect was made from, or else folded out of the effect's
// own copies and syllables.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/dialogue_only.h"
#include "pack/subtitle/srt_text.h"

namespace varneth::pack {
namespace {

// Copies of one line touch when one ends where the next starts; an effect's frame-by-frame copies
// may leave a gap of less than one frame (41.7 ms at 23.976 fps) to rounding.
constexpr std::int64_t kTouchMs = 40;

struct EventMarks {
    bool drawing = false;
    bool karaoke = false;
    bool placed = false;  // positioned, moved, clipped or animated
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

EventMarks MarksOf(std::string_view text) {
    EventMarks marks;
    std::size_t pos = 0;
    while ((pos = text.find('{', pos)) != std::string_view::npos) {
        const std::size_t close = text.find('}', pos);
        if (close == std::string_view::npos)
            break;
        const std::string_view block = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        for (std::size_t slash = block.find('\\'); slash != std::string_view::npos;
             slash = block.find('\\', slash + 1)) {
            std::size_t end = slash + 1;
            while (end < block.size() && IsLetter(block[end]))
                ++end;
            const std::string_view name = block.substr(slash + 1, end - slash - 1);
            const char after = end < block.size() ? block[end] : '\0';
            const bool digit = after >= '0' && after <= '9';
            if (name == "pos" || name == "move" || name == "clip" || name == "iclip" ||
                name == "org" || (name == "t" && after == '('))
                marks.placed = true;
            else if ((name == "k" || name == "K" || name == "kf" || name == "ko") && digit)
                marks.karaoke = true;
            else if (name == "p" && digit && after != '0')
                marks.drawing = true;
        }
    }
    return marks;
}

// A character of a word: a letter or digit of any script, not a symbol, a particle "■" or
// punctuation.
bool HasWords(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || IsLetter(static_cast<char>(c)))
                return true;
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        std::uint32_t cp = length == 4 ? c & 0x07 : length == 3 ? c & 0x0F : c & 0x1F;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        const bool word = (cp >= 0xC0 && cp <= 0x24F) || (cp >= 0x370 && cp <= 0x52F) ||
                          (cp >= 0x3041 && cp <= 0x30FA) || (cp >= 0x3400 && cp <= 0x9FFF) ||
                          (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                          (cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) ||
                          (cp >= 0xFF41 && cp <= 0xFF5A) || (cp >= 0xFF66 && cp <= 0xFF9D) ||
                          cp >= 0x20000;
        if (word)
            return true;
    }
    return false;
}

struct StyleUse {
    std::size_t events = 0;
    std::size_t marked = 0;
    std::size_t karaoke = 0;
    std::size_t karaokeLines = 0;
    bool effects = false;  // mostly signs or effects
    bool song = false;
};

struct Span {
    std::size_t cue;  // the cue that stands for the line
    std::int64_t startMs, endMs;
    std::string plain;
};

// A song style without karaoke lines: the copies of one line fold into one cue, and a syllable or
// partial reveal shown while its whole line is shown goes. `drop` and `end` are the caller's
// verdicts, per cue.
void FoldSongLines(const SubtitleDocument& document, const std::vector<std::size_t>& cues,
                   std::vector<char>& drop, std::vector<std::int64_t>& end,
                   DialogueCounts& counts) {
    std::vector<Span> spans;
    std::unordered_map<std::string, std::size_t> open;  // text -> its latest span
    for (std::size_t index : cues) {
        const SubtitleCue& cue = document.cues[index];
        std::string plain = AssTextToSrt(cue.text);
        if (!HasWords(plain)) {
            drop[index] = 1;
            ++counts.decoration;
            continue;
        }
        const auto found = open.find(plain);
        if (found != open.end() && spans[found->second].endMs + kTouchMs >= cue.startMs) {
            Span& span = spans[found->second];
            span.endMs = std::max(span.endMs, cue.endMs);
            drop[index] = 1;
            ++counts.copies;
            continue;
        }
        open[plain] = spans.size();
        spans.push_back({index, cue.startMs, cue.endMs, std::move(plain)});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.startMs < b.startMs; });
    // A sweep over the spans shown together; a line's syllables never outnumber a few hundred.
    constexpr std::size_t kMaxShownTogether = 256;
    std::vector<std::size_t> shown;
    std::vector<char> gone(spans.size(), 0);
    for (std::size_t s = 0; s < spans.size(); ++s) {
        std::erase_if(shown, [&](std::size_t a) { return spans[a].endMs <= spans[s].startMs; });
        for (std::size_t a : shown) {
            if (gone[a])
                continue;
            const std::string& longer = spans[a].plain;
            const std::string& shorter = spans[s].plain;
            if (longer.size() > shorter.size() && longer.find(shorter) != std::string::npos)
                gone[s] = 1;
            else if (shorter.size() > longer.size() && shorter.find(longer) != std::string::npos)
                gone[a] = 1;
        }
        if (!gone[s] && shown.size() < kMaxShownTogether)
            shown.push_back(s);
    }
    for (std::size_t s = 0; s < spans.size(); ++s) {
        if (gone[s]) {
            drop[spans[s].cue] = 1;
            ++counts.decoration;
        } else {
            end[spans[s].cue] = spans[s].endMs;
        }
    }
}

}  // namespace

void DropDecoration(SubtitleDocument& document, DialogueCounts& counts) {
    if (document.format != CueFormat::Ass)
        return;
    std::vector<EventMarks> marks(document.cues.size());
    std::unordered_map<std::string_view, StyleUse> styles;
    for (std::size_t i = 0; i < document.cues.size(); ++i) {
        const SubtitleCue& cue = document.cues[i];
        if (cue.dropped)
            continue;
        marks[i] = MarksOf(cue.text);
        StyleUse& use = styles[cue.style];
        ++use.events;
        use.marked += marks[i].placed || marks[i].drawing || marks[i].karaoke;
        use.karaoke += marks[i].karaoke;
    }
    for (const SubtitleCue& line : document.karaokeLines)
        if (const auto found = styles.find(line.style); found != styles.end())
            ++found->second.karaokeLines;
    // With every event on one style, the style tells nothing apart.
    const bool stylesTell = styles.size() > 1;
    for (auto& [name, use] : styles) {
        use.effects = stylesTell && use.marked * 2 > use.events;
        // A few karaoke events make no song of a style of signs.
        use.song = use.effects && (use.karaoke * 2 > use.events || use.karaokeLines > 0 ||
                                   StyleNameSaysSong(name));
    }

    DialogueCounts found;
    std::vector<char> drop(document.cues.size(), 0);
    std::vector<std::int64_t> end(document.cues.size(), -1);
    std::unordered_map<std::string_view, std::vector<std::size_t>> songCues;
    for (std::size_t i = 0; i < document.cues.size(); ++i) {
        const SubtitleCue& cue = document.cues[i];
        if (cue.dropped)
            continue;
        const StyleUse& use = styles[cue.style];
        if (use.song) {
            if (use.karaokeLines > 0) {
                drop[i] = 1;  // the karaoke lines stand for the whole effect
                ++found.decoration;
            } else {
                songCues[cue.style].push_back(i);
            }
            continue;
        }
        if (use.effects || marks[i].placed || marks[i].drawing) {
            drop[i] = 1;
            ++found.decoration;
        }
    }
    for (const auto& [style, cues] : songCues)
        FoldSongLines(document, cues, drop, end, found);

    std::vector<const SubtitleCue*> lyrics;
    for (const SubtitleCue& line : document.karaokeLines)
        if (const auto use = styles.find(line.style);
            use != styles.end() && use->second.song && use->second.karaokeLines > 0)
            lyrics.push_back(&line);
    bool anyLeft = !lyrics.empty();
    for (std::size_t i = 0; i < document.cues.size() && !anyLeft; ++i)
        anyLeft = !document.cues[i].dropped && !drop[i];
    if (!anyLeft) {
        counts.fellBack = true;
        return;
    }
    for (std::size_t i = 0; i < document.cues.size(); ++i) {
        SubtitleCue& cue = document.cues[i];
        if (drop[i])
            cue.dropped = true;
        else if (end[i] >= 0 && end[i] != cue.endMs) {
            cue.endMs = end[i];
            cue.timesEdited = true;
        }
    }
    for (const SubtitleCue* line : lyrics)
        document.cues.push_back(*line);
    counts.decoration += found.decoration;
    counts.copies += found.copies;
}

}  // namespace varneth::pack
