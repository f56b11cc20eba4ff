#include "pack/subtitle/subtitle_conversion.h"

#include <algorithm>
#include <tuple>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/cue_budget.h"
#include "pack/subtitle/srt_text.h"

namespace varneth::pack {
namespace {

struct SrtCue {
    const SubtitleCue* cue;
    std::string text;
    std::size_t order;
};

std::string TextForSrt(const SubtitleDocument& document, const SubtitleCue& cue) {
    std::string text;
    switch (document.format) {
        case CueFormat::Ass:
            text = AssTextToSrt(cue.text);
            break;
        case CueFormat::WebVtt:
            text = VttTextToSrt(cue.text);
            break;
        default:
            return SrtTextToSrt(cue.text);  // an SRT's own position marks are in its text
    }
    // SRT players that honour a position at all honour "{\an8}", the top; the rest is bottom.
    if (!text.empty() && cue.alignment >= 7)
        text.insert(0, "{\\an8}");
    return text;
}

// Cues sorted by start, the copies an ASS layers for outline and shadow made one, and nothing
// that shows nothing.
std::string WriteDocumentAsSrt(const SubtitleDocument& document, std::vector<std::string>& notes) {
    std::vector<SrtCue> cues;
    cues.reserve(document.cues.size());
    std::size_t backwards = 0;
    for (const SubtitleCue& cue : document.cues) {
        if (cue.dropped || cue.endMs <= 0)
            continue;
        if (cue.endMs < cue.startMs) {
            ++backwards;
            continue;
        }
        std::string text = TextForSrt(document, cue);
        if (!text.empty())
            cues.push_back({&cue, std::move(text), cues.size()});
    }
    if (backwards > 0)
        notes.push_back(std::to_string(backwards) + " cues that end before they start left out");

    const auto key = [](const SrtCue& c) {
        return std::tie(c.cue->startMs, c.cue->endMs, c.text, c.order);
    };
    std::sort(cues.begin(), cues.end(),
              [&](const SrtCue& a, const SrtCue& b) { return key(a) < key(b); });
    cues.erase(std::unique(cues.begin(), cues.end(),
                           [](const SrtCue& a, const SrtCue& b) {
                               return a.cue->startMs == b.cue->startMs &&
                                      a.cue->endMs == b.cue->endMs && a.text == b.text;
                           }),
               cues.end());
    // Cues that start together keep the order of the source: the first is drawn lowest.
    std::sort(cues.begin(), cues.end(), [](const SrtCue& a, const SrtCue& b) {
        return std::tie(a.cue->startMs, a.order) < std::tie(b.cue->startMs, b.order);
    });

    std::vector<const SubtitleCue*> written;
    std::vector<std::string_view> texts;
    written.reserve(cues.size());
    texts.reserve(cues.size());
    for (const SrtCue& cue : cues) {
        written.push_back(cue.cue);
        texts.push_back(cue.text);
    }
    return WriteSrt(written, texts, document.lineEnd);
}

ConvertedSubtitle AsItCame(std::string_view utf8, CueFormat format, std::string note) {
    ConvertedSubtitle result;
    result.text = std::string(utf8);
    result.format = format;
    result.notes.push_back(std::move(note));
    return result;
}

}  // namespace

std::string_view SubtitleTargetName(SubtitleTarget target) {
    return target == SubtitleTarget::Srt ? "srt" : "keep";
}

bool ParseSubtitleTarget(std::string_view name, SubtitleTarget& out) {
    for (SubtitleTarget target : {SubtitleTarget::Keep, SubtitleTarget::Srt})
        if (EqualsAsciiNoCase(name, SubtitleTargetName(target))) {
            out = target;
            return true;
        }
    return false;
}

bool ParseShiftMs(std::string_view text, std::int64_t& out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxCueTimeMs)
        return false;
    out = negative ? -value : value;
    return true;
}

std::string ConversionArguments(const SubtitleConversion& conversion) {
    std::string words;
    const auto add = [&](std::string_view flag, std::string_view value) {
        if (!words.empty())
            words.push_back(' ');
        words.append(flag).append(" ").append(value);
    };
    if (conversion.format != SubtitleTarget::Keep)
        add("--format", SubtitleTargetName(conversion.format));
    if (conversion.lines != LineChoice::Both)
        add("--lines", LineChoiceName(conversion.lines));
    if (conversion.shiftMs != 0)
        add("--shift", std::to_string(conversion.shiftMs));
    if (conversion.fps)
        add("--fps", FrameRateChangeText(*conversion.fps));
    return words;
}

ConvertedSubtitle ConvertSubtitle(std::string_view utf8, const SubtitleConversion& conversion) {
    const CueFormat format = DetectSubtitleFormat(utf8);
    if (conversion.changesNothing()) {
        ConvertedSubtitle result;
        result.text = std::string(utf8);
        result.format = format;
        return result;
    }
    switch (format) {
        case CueFormat::Bitmap:
            return AsItCame(utf8, format, "not converted: a bitmap subtitle");
        case CueFormat::BitmapIndex:
            return AsItCame(utf8, format, "not converted: the idx of a bitmap subtitle");
        case CueFormat::Unknown:
            return AsItCame(utf8, format, "not converted: not a subtitle format this can read");
        default:
            break;
    }

    if (const std::size_t cues = CountCuesAtMost(utf8, format); cues > CueBudget(utf8.size()))
        return AsItCame(utf8, format,
                        "not converted: " + std::to_string(cues) +
                            " cues, too many for a file of its size; written as it came");
    SubtitleDocument document = ReadSubtitle(utf8);
    if (document.cues.empty())
        return AsItCame(utf8, format, "not converted: no cue could be read");
    ConvertedSubtitle result;
    result.notes = std::move(document.notes);

    KeepLanguage(document, conversion.lines);
    // The frame rate first: a shift is measured against the video as it plays.
    if (conversion.fps)
        ChangeFrameRate(document, *conversion.fps);
    ShiftCues(document,
              std::clamp<std::int64_t>(conversion.shiftMs, -kMaxCueTimeMs - 1, kMaxCueTimeMs + 1));

    const bool srt = conversion.format == SubtitleTarget::Srt || format == CueFormat::Srt;
    if (srt) {
        result.text = WriteDocumentAsSrt(document, result.notes);
        result.format = CueFormat::Srt;
    } else {
        result.text = format == CueFormat::Ass ? WriteAss(document) : WriteVtt(document);
        result.format = format;
    }
    const bool anyLeft = std::any_of(document.cues.begin(), document.cues.end(),
                                     [](const SubtitleCue& cue) { return !cue.dropped; });
    if (!anyLeft || (srt && result.text.empty()))
        return AsItCame(utf8, format, "not converted: nothing would be left; written as it came");
    if (!result.notes.empty())
        result.notes.insert(result.notes.begin(), "converted as far as it goes");
    result.changed = true;
    return result;
}

}  // namespace varneth::pack
