/*
 * Turns a subtitle file into another format, or hands it back as it came with a note saying why.
 * Convert detects the format once. It refuses bitmaps, unknown text and files with more cues than
 * their size allows, reads the document, runs every conversion step in order, and then writes SRT,
 * ASS or WebVTT. When nothing would be left, the original text goes back instead. The two entry
 * points differ only in whether the caller's string may be moved from.
 */
#include "pack/subtitle/subtitle_conversion.h"

#include <algorithm>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/conversion_steps.h"
#include "pack/subtitle/cue_budget.h"

namespace varneth::pack {
namespace {

// The text as it came: the caller's own when it gave it up, else a copy.
std::string Unchanged(std::string_view utf8, std::string* given) {
    // The move empties the string that utf8 views, so each call stands in a return and utf8 is not
    // read after it.
    return given != nullptr ? std::move(*given) : std::string(utf8);
}

ConvertedSubtitle AsItCame(std::string text, CueFormat format, std::string note) {
    ConvertedSubtitle result;
    result.text = std::move(text);
    result.format = format;
    result.notes.push_back(std::move(note));
    return result;
}

// `utf8` is read once: its format found here is the one its reader follows. `given` owns the
// text when the caller gave it up.
ConvertedSubtitle Convert(std::string_view utf8, std::string* given,
                          const SubtitleConversion& conversion) {
    const CueFormat format = DetectSubtitleFormat(utf8);
    // With nothing asked, the text goes back as read, with no note and without setting changed.
    if (conversion.changesNothing()) {
        ConvertedSubtitle result;
        result.text = Unchanged(utf8, given);
        result.format = format;
        return result;
    }
    switch (format) {
        case CueFormat::Bitmap:
            return AsItCame(Unchanged(utf8, given), format, "not converted: a bitmap subtitle");
        case CueFormat::BitmapIndex:
            return AsItCame(Unchanged(utf8, given), format,
                            "not converted: the idx of a bitmap subtitle");
        case CueFormat::Unknown:
            return AsItCame(Unchanged(utf8, given), format,
                            "not converted: not a subtitle format this can read");
        default:
            break;
    }

    // The cue count is checked against a budget drawn from the byte size before any document is
    // built.
    if (const std::size_t cues = CountCuesAtMost(utf8, format); cues > CueBudget(utf8.size()))
        return AsItCame(Unchanged(utf8, given), format,
                        "not converted: " + std::to_string(cues) +
                            " cues, too many for a file of its size; written as it came");
    SubtitleDocument document = ReadSubtitle(utf8, format);
    if (document.cues.empty())
        return AsItCame(Unchanged(utf8, given), format, "not converted: no cue could be read");
    ConvertedSubtitle result;
    StepOutput output;
    output.notes = std::move(document.notes);

    // SRT is written when it is asked for or when the source already is SRT, whatever the target;
    // the steps see that choice as the format written.
    const bool srt = conversion.format == SubtitleTarget::Srt || format == CueFormat::Srt;
    const StepInput input{conversion, srt ? CueFormat::Srt : format};
    for (const ConversionStep& step : ConversionSteps())
        step.run(document, input, output);
    result.notes = std::move(output.notes);

    result.format = input.writtenAs;
    if (srt) {
        // WriteSrt takes two parallel lists, one entry per cue in document.cues: the cue and its
        // text.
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
    // A document whose cues are all dropped, or SRT output that comes out empty, counts as nothing
    // left, and the original goes back rather than an empty file.
    if (!anyLeft || (srt && result.text.empty()))
        return AsItCame(Unchanged(utf8, given), format,
                        "not converted: nothing would be left; written as it came");
    if (!result.notes.empty())
        result.notes.insert(result.notes.begin(), "converted as far as it goes");
    // What dialogue-only did is no fault: it follows the faults, if any.
    result.dialogueNote = DialogueNote(output.dialogue);
    if (!result.dialogueNote.empty())
        result.notes.push_back(result.dialogueNote);
    result.changed = true;
    return result;
}

}  // namespace

ConvertedSubtitle ConvertSubtitle(std::string_view utf8, const SubtitleConversion& conversion) {
    return Convert(utf8, nullptr, conversion);
}

ConvertedSubtitle ConvertDecodedSubtitle(std::string utf8, const SubtitleConversion& conversion) {
    // utf8 is a by-value parameter owned here, so moving from it through given costs no copy; the
    // view of it stays valid until that move.
    return Convert(utf8, &utf8, conversion);
}

}  // namespace varneth::pack
