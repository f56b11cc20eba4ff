#include "pack/subtitle/conversion_steps.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "pack/subtitle/bilingual_lines.h"
#include "pack/subtitle/srt_text.h"
#include "pack/subtitle/subtitle_timing.h"

namespace varneth::pack {
namespace {

std::string TextForSrt(CueFormat format, const SubtitleCue& cue, bool cleanSrt) {
    std::string text;
    switch (format) {
        case CueFormat::Ass:
            text = AssTextToSrt(cue.text);
            break;
        case CueFormat::WebVtt:
            text = VttTextToSrt(cue.text);
            break;
        default:
            // An SRT's own position marks are in its text. Asked for SRT, an SRT is made fit
            // for a TV; kept as SRT while shifted, it keeps its markup.
            return cleanSrt ? CleanSrtText(cue.text) : SrtTextToSrt(cue.text);
    }
    // SRT players that honour a position at all honour "{\an8}", the top; the rest is bottom.
    if (!text.empty() && cue.alignment >= 7)
        text.insert(0, "{\\an8}");
    return text;
}

bool DialogueOnly(const StepInput& input) {
    // Asked for, not merely kept: an SRT that is only shifted keeps its cues as they were.
    return input.conversion.dialogueOnly && input.conversion.format == SubtitleTarget::Srt;
}

// Before the language: a song's karaoke lines, which come in as cues here, have languages too.
void DecorationStep(SubtitleDocument& document, const StepInput& input, StepOutput& output) {
    if (DialogueOnly(input))
        DropDecoration(document, output.dialogue);
}

void KeepLanguageStep(SubtitleDocument& document, const StepInput& input, StepOutput&) {
    KeepLanguage(document, input.conversion.lines);
}

// The map was found on the subtitle's own times, so it moves them before anything else does.
void SyncStep(SubtitleDocument& document, const StepInput& input, StepOutput&) {
    if (!input.conversion.timeMap.identity())
        ApplyTimeMap(document, input.conversion.timeMap);
}

// The frame rate before the shift: a shift is measured against the video as it plays.
void FrameRateStep(SubtitleDocument& document, const StepInput& input, StepOutput&) {
    if (input.conversion.fps)
        ChangeFrameRate(document, *input.conversion.fps);
}

void ShiftStep(SubtitleDocument& document, const StepInput& input, StepOutput&) {
    ShiftCues(document, std::clamp<std::int64_t>(input.conversion.shiftMs, -kMaxCueTimeMs - 1,
                                                 kMaxCueTimeMs + 1));
}

void SrtStep(SubtitleDocument& document, const StepInput& input, StepOutput& output) {
    if (input.writtenAs == CueFormat::Srt)
        MakeSrtCues(document, input.conversion.format == SubtitleTarget::Srt, output.notes);
}

void OneCueStep(SubtitleDocument& document, const StepInput& input, StepOutput& output) {
    if (DialogueOnly(input) && !document.cues.empty())
        OneCueAtATime(document, output.dialogue);
}

constexpr std::array<ConversionStep, 7> kSteps{{
    {"decoration", DecorationStep},
    {"lines", KeepLanguageStep},
    {"sync", SyncStep},
    {"fps", FrameRateStep},
    {"shift", ShiftStep},
    {"srt", SrtStep},
    {"one cue at a time", OneCueStep},
}};

}  // namespace

std::span<const ConversionStep> ConversionSteps() {
    return kSteps;
}

void MakeSrtCues(SubtitleDocument& document, bool cleanSrt, std::vector<std::string>& notes) {
    struct Ordered {
        SubtitleCue cue;
        std::size_t order;
    };
    std::vector<Ordered> cues;
    cues.reserve(document.cues.size());
    std::size_t backwards = 0;
    for (SubtitleCue& cue : document.cues) {
        if (cue.dropped || cue.endMs <= 0)
            continue;
        if (cue.endMs < cue.startMs) {
            ++backwards;
            continue;
        }
        std::string text = TextForSrt(document.format, cue, cleanSrt);
        if (text.empty())
            continue;
        if (text != cue.text) {
            cue.text = document.Own(std::move(text));
            cue.textEdited = true;
        }
        cues.push_back({cue, cues.size()});
    }
    if (backwards > 0)
        notes.push_back(std::to_string(backwards) + " cues that end before they start left out");

    const auto key = [](const Ordered& c) {
        return std::tie(c.cue.startMs, c.cue.endMs, c.cue.text, c.order);
    };
    std::sort(cues.begin(), cues.end(),
              [&](const Ordered& a, const Ordered& b) { return key(a) < key(b); });
    cues.erase(std::unique(cues.begin(), cues.end(),
                           [](const Ordered& a, const Ordered& b) {
                               return a.cue.startMs == b.cue.startMs &&
                                      a.cue.endMs == b.cue.endMs && a.cue.text == b.cue.text;
                           }),
               cues.end());
    // Cues that start together keep the order of the source: the first is drawn lowest.
    std::sort(cues.begin(), cues.end(), [](const Ordered& a, const Ordered& b) {
        return std::tie(a.cue.startMs, a.order) < std::tie(b.cue.startMs, b.order);
    });
    document.cues.clear();
    for (const Ordered& c : cues)
        document.cues.push_back(c.cue);
    document.format = CueFormat::Srt;
}

}  // namespace varneth::pack
