#pragma once
// Dialogue first, for an SRT that a TV shows: a fansub's signs, effects and particles go, a song
// stays as its plain lines in each language, frame-by-frame copies of one line become one cue,
// and cues that overlap are merged for players that show one cue at a time. What is decoration
// is decided from what the file says (its override tags, its styles, its karaoke), never from a
// list of names. Two steps: one over the ASS events before they become SRT text, one over the
// SRT cues after; the counts they leave make the note the user sees.
#include <cstddef>
#include <string>

#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

struct DialogueCounts {
    std::size_t decoration = 0;  // signs, effects, drawings, particles and syllables left out
    std::size_t copies = 0;      // cues folded into a copy of the same line next to them
    std::size_t overlaps = 0;    // places where cues that overlapped now share one cue
    bool fellBack = false;       // nothing but decoration: everything kept
    bool crowded = false;        // too many cues at once to merge; overlaps left as they were

    [[nodiscard]] bool any() const {
        return decoration + copies + overlaps > 0 || fellBack || crowded;
    }
};

// ASS only: drops the events that are decoration and folds each song line into one cue per
// language, from the file's karaoke lines where it has them. Leaves everything when nothing
// would be left.
void DropDecoration(SubtitleDocument& document, DialogueCounts& counts);

// SRT cues, sorted by start (MakeSrtCues): the same text in cues that touch becomes one cue, and
// overlapping cues become cues that share the time, with all their lines.
void OneCueAtATime(SubtitleDocument& document, DialogueCounts& counts);

// "去掉 3,733 条特效/注释行，合并 412 条重复行", and what else was done; empty when nothing was.
std::string DialogueNote(const DialogueCounts& counts);

}  // namespace varneth::pack
