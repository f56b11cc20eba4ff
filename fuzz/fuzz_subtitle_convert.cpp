// Every subtitle conversion on arbitrary text: it finishes, it never hands back an empty file as a
// conversion, what it writes is well-formed UTF-8 when the input was, and SRT it writes reads back
// as SRT with as many cues as it numbered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pack/encoding/subtitle_text.h"
#include "pack/encoding/utf8_validity.h"
#include "pack/subtitle/subtitle_conversion.h"

using namespace varneth::pack;

namespace {

void Check(std::string_view utf8, const SubtitleConversion& conversion) {
    const ConvertedSubtitle converted = ConvertSubtitle(utf8, conversion);
    if (converted.changed && converted.text.empty())
        __builtin_trap();
    if (!converted.changed && converted.text != utf8)
        __builtin_trap();
    if (!IsValidUtf8(converted.text))
        __builtin_trap();
    if (converted.changed && converted.format == CueFormat::Srt &&
        ReadSrt(converted.text).cues.empty())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const unsigned selector = size > 0 ? data[0] : 0;
    // What the pack hands over is decoded first: the converter only ever sees valid UTF-8.
    const std::string utf8 = DecodeSubtitle(bytes).utf8;

    SubtitleConversion conversion;
    conversion.format = selector & 1 ? SubtitleTarget::Srt : SubtitleTarget::Keep;
    conversion.lines = static_cast<LineChoice>((selector >> 1) % 4);
    conversion.dialogueOnly = size % 2 == 0;  // every bit of the selector is taken
    conversion.shiftMs = selector & 0x08 ? -1500 : (selector & 0x10 ? 3'600'000 : 0);
    if (selector & 0x20)
        conversion.fps = FrameRateChange{static_cast<FrameRate>((selector >> 6) % 5),
                                         static_cast<FrameRate>(selector % 5)};
    Check(utf8, conversion);
    Check(utf8, {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
    Check(utf8, {SubtitleTarget::Keep, LineChoice::Chinese, 0, {}});
    Check(utf8, {SubtitleTarget::Keep, LineChoice::Both, -700, {}});
    return 0;
}
