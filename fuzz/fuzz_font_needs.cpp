// What a script needs of fonts, on arbitrary text: the report is well formed (families named,
// characters sorted and each once, every face's characters among its family's) and comes back
// from JSON as it went; the [Fonts] section read with and without its bytes agrees, and each
// font read is written back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pack/encoding/subtitle_text.h"
#include "pack/fonts/embedded_fonts.h"
#include "pack/fonts/font_needs.h"
#include "pack/json/font_needs_json.h"

using namespace varneth::pack;

namespace {

bool SortedOnce(const std::vector<char32_t>& characters) {
    for (std::size_t i = 1; i < characters.size(); ++i)
        if (characters[i - 1] >= characters[i])
            return false;
    return true;
}

void CheckNeeds(std::string_view utf8) {
    // Small limits, so that the fuzzer reaches the refusals too.
    const EmbeddedFontLimits limits{4, 4096, 8192};
    const AssFontNeeds needs = ReadAssFontNeeds(utf8, limits);
    for (const FontFamilyNeed& family : needs.families) {
        if (family.family.empty() || family.characters.empty() || family.events == 0 ||
            !SortedOnce(family.characters) || family.faces.empty())
            __builtin_trap();
        for (const FontFaceNeed& face : family.faces) {
            if (face.characters.empty() || !SortedOnce(face.characters))
                __builtin_trap();
            for (char32_t c : face.characters)
                if (!std::binary_search(family.characters.begin(), family.characters.end(), c))
                    __builtin_trap();
        }
    }
    AssFontNeeds back;
    if (!FontNeedsFromJson(FontNeedsToJson(needs), back) || !(back == needs))
        __builtin_trap();

    const EmbeddedFonts kept = ReadEmbeddedFonts(utf8, FontBytes::Keep, limits);
    if (kept.problem != needs.embedded.problem || kept.fonts.size() != needs.embedded.fonts.size())
        __builtin_trap();
    for (std::size_t i = 0; i < kept.fonts.size(); ++i) {
        const EmbeddedFont& font = kept.fonts[i];
        if (font.size != font.bytes.size() || font.size != needs.embedded.fonts[i].size)
            __builtin_trap();
        if (!font.problem.empty())
            continue;
        const std::string again = "[Fonts]\n" + EncodeEmbeddedFont(font.fileName, font.bytes);
        const EmbeddedFonts reread = ReadEmbeddedFonts(again, FontBytes::Keep);
        if (reread.fonts.size() != 1 || reread.fonts[0].bytes != font.bytes)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckNeeds(DecodeSubtitle(bytes).utf8);
    // The input as a font's bytes: written and read back unchanged.
    const std::string encoded = "[Fonts]\n" + EncodeEmbeddedFont("f.ttf", bytes, "\r\n");
    const EmbeddedFonts read = ReadEmbeddedFonts(encoded, FontBytes::Keep);
    if (size > 0 && (read.fonts.size() != 1 || read.fonts[0].bytes != bytes))
        __builtin_trap();
    return 0;
}
