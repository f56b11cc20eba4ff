// Alignment on arbitrary subtitles against arbitrary speech: it finishes, its scores are shares,
// its splits come in order, and the map applied leaves no shown cue ending before it starts or
// starting before zero. The same against a text track made of the file's own lines, moved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/encoding/subtitle_text.h"
#include "pack/sync/speech_alignment.h"
#include "pack/sync/text_alignment.h"

using namespace varneth::pack;

namespace {

void Check(const SyncResult& result, std::string_view utf8) {
    for (double share : {result.scoreBefore, result.scoreAfter, result.startsBefore,
                         result.startsAfter, result.chance})
        if (!(share >= 0 && share <= 1))
            __builtin_trap();
    for (std::size_t i = 1; i < result.map.splits.size(); ++i)
        if (result.map.splits[i].fromMs <= result.map.splits[i - 1].fromMs)
            __builtin_trap();
    SubtitleDocument document = ReadSubtitle(utf8);
    std::vector<bool> wellFormed;
    for (const SubtitleCue& cue : document.cues)
        wellFormed.push_back(cue.endMs >= cue.startMs);
    ApplyTimeMap(document, result.map);
    for (std::size_t i = 0; i < document.cues.size(); ++i) {
        const SubtitleCue& cue = document.cues[i];
        if (cue.dropped || !cue.timesEdited)
            continue;
        if (cue.startMs < 0 || cue.startMs > kMaxCueTimeMs || cue.endMs > kMaxCueTimeMs ||
            (wellFormed[i] && cue.endMs < cue.startMs))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first quarter is the detector's answer, a bit for each 10 ms twice over; the rest the
    // subtitle.
    const std::size_t split = size / 4;
    std::vector<std::uint8_t> frames;
    for (std::size_t i = 0; i < split; ++i)
        for (int bit = 0; bit < 8; ++bit)
            frames.insert(frames.end(), 20, static_cast<std::uint8_t>((data[i] >> bit) & 3));
    const std::string utf8 =
        DecodeSubtitle(std::string_view(reinterpret_cast<const char*>(data) + split, size - split))
            .utf8;
    const SubtitleDocument document = ReadSubtitle(utf8);
    Check(AlignToSpeech(document, frames), utf8);

    std::vector<ReferenceCue> track;
    for (const SubtitleCue& cue : document.cues)
        track.push_back({cue.startMs + 1000, cue.endMs + 1000, std::string(cue.text)});
    Check(AlignToText(document, track), utf8);
    return 0;
}
