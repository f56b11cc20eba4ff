/*
 * Flags, per cue in document order, which cues count as speech. For ASS files it first marks
 * decoration: what a scratch run of dialogue-only drops, karaoke lines, and styles that are mostly
 * karaoke or named for a song. Every remaining cue that is not dropped and has positive length is
 * reduced to plain text by PlainCueText. It is kept only if it has no music sign and has letters
 * or digits outside brackets.
 */
#include "pack/sync/spoken_cues.h"

#include <unordered_map>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/dialogue_only.h"
#include "pack/subtitle/srt_text.h"

namespace varneth::pack {
namespace {

// U+2669 to U+266C (♩♪♫♬) and U+1F3B5/U+1F3B6 (🎵🎶): a sung line.
bool HasMusicSign(std::string_view text) {
    for (std::string_view sign :
         {"\u2669", "\u266A", "\u266B", "\u266C", "\U0001F3B5", "\U0001F3B6"})
        if (text.find(sign) != std::string_view::npos)
            return true;
    return false;
}

// Letters or digits outside brackets: "[笑声]" and "(laughs)" have none, "(laughs) Yes!" has.
bool HasWordsOutsideBrackets(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::string_view rest = text.substr(i);
        // The UTF-8 sequence length comes from the lead byte: 'é' takes 2, a CJK character 3, an
        // emoji 4, and a stray continuation byte 2. The next line clamps it so a cut sequence at
        // the end stays inside the text.
        std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        length = std::min(length, rest.size());
        const std::string_view ch = rest.substr(0, length);
        i += length;
        if (ch == "[" || ch == "(" || ch == "\uFF08" || ch == "\u3010" || ch == "\u3014" ||
            ch == "\uFF3B") {
            ++depth;
            continue;
        }
        if (ch == "]" || ch == ")" || ch == "\uFF09" || ch == "\u3011" || ch == "\u3015" ||
            ch == "\uFF3D") {
            // A closer with no opener leaves depth at 0, so in ") Yes" the word still counts.
            depth = std::max(depth - 1, 0);
            continue;
        }
        if (depth > 0)
            continue;
        if (c < 0x80) {
            // OR-ing 0x20 folds ASCII upper case into lower, so one range test covers both cases.
            if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
                return true;
            continue;
        }
        // Any letter beyond ASCII counts, bar the punctuation and symbol blocks.
        const bool punctuation = ch.substr(0, 2) == "\xE2\x80" || ch.substr(0, 2) == "\xE3\x80" ||
                                 ch.substr(0, 2) == "\xEF\xBC" || ch.substr(0, 2) == "\xC2\xA0";
        // A non-ASCII character counts unless its first two bytes match a listed prefix or its
        // lead byte is 0xE2, so CJK or accented letters outside brackets make the line spoken.
        if (!punctuation && c != 0xE2)
            return true;
    }
    return false;
}

// True for \k, \kf or \ko followed by a digit, as in "{\kf45}"; any \K counts with no digit check.
bool HasKaraoke(std::string_view assText) {
    for (std::size_t at = assText.find("\\k"); at != std::string_view::npos;
         at = assText.find("\\k", at + 2)) {
        std::size_t digit = at + 2;
        if (digit < assText.size() && (assText[digit] == 'f' || assText[digit] == 'o'))
            ++digit;
        if (digit < assText.size() && assText[digit] >= '0' && assText[digit] <= '9')
            return true;
    }
    return assText.find("\\K") != std::string_view::npos;
}

}  // namespace

// Any format other than ASS or WebVTT goes through CleanSrtText.
std::string PlainCueText(const SubtitleCue& cue, CueFormat format) {
    switch (format) {
        case CueFormat::Ass:
            return AssTextToSrt(cue.text);
        case CueFormat::WebVtt:
            return VttTextToSrt(cue.text);
        default:
            return CleanSrtText(cue.text);
    }
}

std::vector<char> SpokenCues(const SubtitleDocument& document) {
    std::vector<char> spoken(document.cues.size(), 0);
    std::vector<char> decoration(document.cues.size(), 0);
    if (document.format == CueFormat::Ass) {
        // Dialogue-only's verdict on a scratch copy of the events: what it drops is decoration.
        SubtitleDocument scratch;
        scratch.format = document.format;
        scratch.source = document.source;
        scratch.cues = document.cues;
        scratch.karaokeLines = document.karaokeLines;
        DialogueCounts counts;
        DropDecoration(scratch, counts);
        // When dialogue-only fell back, its verdict is ignored and only the karaoke and song-style
        // tests mark decoration.
        if (!counts.fellBack)
            for (std::size_t i = 0; i < document.cues.size(); ++i)
                decoration[i] = scratch.cues[i].dropped && !document.cues[i].dropped;
        // A song's style stays in dialogue-only as its lyrics; for the fit it is music.
        std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> karaoke;
        for (const SubtitleCue& cue : document.cues) {
            auto& [events, sung] = karaoke[cue.style];
            ++events;
            sung += HasKaraoke(cue.text);
        }
        for (std::size_t i = 0; i < document.cues.size(); ++i) {
            const auto& [events, sung] = karaoke[document.cues[i].style];
            // A style counts as sung when more than half its events have karaoke: 3 of 5 gives 6 >
            // 5, but 2 of 4 gives 4 > 4, false, leaving only its karaoke lines marked.
            if (StyleNameSaysSong(document.cues[i].style) || sung * 2 > events ||
                HasKaraoke(document.cues[i].text))
                decoration[i] = 1;
        }
    }
    for (std::size_t i = 0; i < document.cues.size(); ++i) {
        const SubtitleCue& cue = document.cues[i];
        // Dropped, decoration and zero- or negative-length cues stay 0.
        if (cue.dropped || decoration[i] || cue.endMs <= cue.startMs)
            continue;
        const std::string plain = PlainCueText(cue, document.format);
        spoken[i] = !HasMusicSign(plain) && HasWordsOutsideBrackets(plain);
    }
    return spoken;
}

}  // namespace varneth::pack
