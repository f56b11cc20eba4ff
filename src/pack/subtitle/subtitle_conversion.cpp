#include "pack/subtitle/subtitle_conversion.h"

#include <algorithm>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/conversion_steps.h"
#include "pack/subtitle/cue_budget.h"

namespace varneth::pack {
namespace {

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

std::string_view SubtitleContentName(bool dialogueOnly) {
    return dialogueOnly ? "dialogue" : "all";
}

bool ParseSubtitleContent(std::string_view name, bool& dialogueOnly) {
    for (bool value : {true, false})
        if (EqualsAsciiNoCase(name, SubtitleContentName(value))) {
            dialogueOnly = value;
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
    if (!conversion.dialogueOnly && conversion.format == SubtitleTarget::Srt)
        add("--content", SubtitleContentName(conversion.dialogueOnly));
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
    StepOutput output;
    output.notes = std::move(document.notes);

    const bool srt = conversion.format == SubtitleTarget::Srt || format == CueFormat::Srt;
    const StepInput input{conversion, srt ? CueFormat::Srt : format};
    for (const ConversionStep& step : ConversionSteps())
        step.run(document, input, output);
    result.notes = std::move(output.notes);

    result.format = input.writtenAs;
    if (srt) {
        std::vector<const SubtitleCue*> cues;
        std::vector<std::string_view> texts;
        cues.reserve(document.cues.size());
        texts.reserve(document.cues.size());
        for (const SubtitleCue& cue : document.cues) {
            cues.push_back(&cue);
            texts.push_back(cue.text);
        }
        result.text = WriteSrt(cues, texts, document.lineEnd);
    } else {
        result.text = format == CueFormat::Ass ? WriteAss(document) : WriteVtt(document);
    }
    const bool anyLeft = std::any_of(document.cues.begin(), document.cues.end(),
                                     [](const SubtitleCue& cue) { return !cue.dropped; });
    if (!anyLeft || (srt && result.text.empty()))
        return AsItCame(utf8, format, "not converted: nothing would be left; written as it came");
    if (!result.notes.empty())
        result.notes.insert(result.notes.begin(), "converted as far as it goes");
    // What dialogue-only did is no fault: it follows the faults, if any.
    result.dialogueNote = DialogueNote(output.dialogue);
    if (!result.dialogueNote.empty())
        result.notes.push_back(result.dialogueNote);
    result.changed = true;
    return result;
}

}  // namespace varneth::pack
