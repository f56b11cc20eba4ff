#pragma once
// What the pack window and the tool do to a subtitle on its way out: keep its format or write SRT,
// keep one language of a bilingual file, shift it, change its frame rate. One pure function over
// the decoded text; the result says what was written and why anything was not converted. A
// subtitle the model cannot hold (a bitmap, an idx) or a conversion that would leave nothing is
// written as it came, with a note: never an empty file reported as success.
#include <string>
#include <string_view>
#include <vector>

#include "pack/subtitle/conversion_options.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

struct ConvertedSubtitle {
    std::string text;                       // UTF-8
    CueFormat format = CueFormat::Unknown;  // of what is written
    std::vector<std::string> notes;         // for the user, in the program's words
    std::string dialogueNote;               // what dialogue-only did, also the last of `notes`
    bool changed = false;                   // false: `text` is the input as it came
};

ConvertedSubtitle ConvertSubtitle(std::string_view utf8, const SubtitleConversion& conversion);
// The same for a text the caller gives up (a subtitle just decoded): when nothing is converted,
// it comes back as the result's text without a copy.
ConvertedSubtitle ConvertDecodedSubtitle(std::string utf8, const SubtitleConversion& conversion);

}  // namespace varneth::pack
