#pragma once
// The conversions as steps over the cue list, in the order they run, as a player's subtitle
// filters are: each step reads the options, does its part to the document or nothing, and may
// leave a note for the user. ConvertSubtitle is a loop over this table; a new conversion
// (synchronisation to a video) is one more row, placed where its input is ready.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/subtitle/conversion_options.h"
#include "pack/subtitle/dialogue_only.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

struct StepInput {
    const SubtitleConversion& conversion;
    CueFormat writtenAs;  // the format the result is written in
};

// What the steps leave for the user: notes of their own, and the dialogue counts that two steps
// add up for one note at the end.
struct StepOutput {
    std::vector<std::string> notes;
    DialogueCounts dialogue;
};

struct ConversionStep {
    std::string_view name;
    void (*run)(SubtitleDocument& document, const StepInput& input, StepOutput& output);
};

std::span<const ConversionStep> ConversionSteps();

// The cues' text made SRT's, in the order an SRT file plays them: sorted by start, the copies
// an ASS layers for outline and shadow made one, nothing that shows nothing. The document is an
// SRT document afterwards; `cleanSrt` also takes ASS overrides and unknown tags out of SRT input.
void MakeSrtCues(SubtitleDocument& document, bool cleanSrt, std::vector<std::string>& notes);

}  // namespace varneth::pack
