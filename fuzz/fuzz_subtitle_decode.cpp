// Subtitle decoding and rewriting on arbitrary bytes: the text handed out is always well-formed
// UTF-8, keeping changes nothing, and UTF-8 written out decodes back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pack/encoding/subtitle_text.h"
#include "pack/encoding/utf8_validity.h"

using namespace varneth::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte, when there is one, also picks a forced encoding and the options.
    const unsigned selector = size > 0 ? data[0] : 0;

    const DecodedSubtitle decoded = DecodeSubtitle(bytes);
    if (!IsValidUtf8(decoded.utf8))
        __builtin_trap();
    const auto forced = static_cast<TextEncoding>(selector % 8);
    if (!IsValidUtf8(DecodeSubtitle(bytes, forced).utf8))
        __builtin_trap();

    if (RecodeSubtitle(bytes, {}).bytes != bytes)
        __builtin_trap();
    const RecodedSubtitle utf8 =
        RecodeSubtitle(bytes, {TargetEncoding::Utf8, ScriptChange::Keep, {}});
    if (utf8.bytes != decoded.utf8)
        __builtin_trap();
    if (DecodeSubtitle(utf8.bytes, TextEncoding::Utf8).utf8 != decoded.utf8)
        __builtin_trap();

    const RecodedSubtitle gb =
        RecodeSubtitle(bytes, {TargetEncoding::Gb18030, ScriptChange::Keep, {}});
    // A few private-use characters have no GB18030 bytes in glibc: then the text is UTF-8.
    const TextEncoding written = gb.fellBackToUtf8 ? TextEncoding::Utf8 : TextEncoding::Gb18030;
    if (DecodeSubtitle(gb.bytes, written).utf8 != decoded.utf8)
        __builtin_trap();

    // Script conversion is slow: on short inputs only, in every target encoding.
    if (size <= 4096) {
        const auto script =
            selector & 0x80 ? ScriptChange::ToTraditional : ScriptChange::ToSimplified;
        const auto target = static_cast<TargetEncoding>((selector >> 3) % 4);
        const RecodedSubtitle converted = RecodeSubtitle(bytes, {target, script, {}});
        if (converted.error.ok() && target != TargetEncoding::Keep &&
            !IsValidUtf8(DecodeSubtitle(converted.bytes).utf8))
            __builtin_trap();
    }
    return 0;
}
