// An encoding's two names: the one shown to the user and written by the command line, and the one
// the converter opens. One table, so that a new encoding cannot get one name and miss the other.
#include <array>

#include "pack/encoding/encoding_detection.h"
#include "pack/encoding/text_types.h"

namespace varneth::pack {
namespace {

struct EncodingNames {
    TextEncoding encoding;
    std::string_view shown;
    const char* converter;
};

// The converter takes the Windows forms of Big5, Shift_JIS and EUC-KR: what subtitles labelled
// so are written in.
constexpr std::array<EncodingNames, 8> kNames{{
    {TextEncoding::Utf8, "UTF-8", "UTF-8"},
    {TextEncoding::Utf16Le, "UTF-16LE", "UTF-16LE"},
    {TextEncoding::Utf16Be, "UTF-16BE", "UTF-16BE"},
    {TextEncoding::Gb18030, "GB18030", "GB18030"},
    {TextEncoding::Big5, "Big5", "windows-950"},
    {TextEncoding::ShiftJis, "Shift_JIS", "windows-932"},
    {TextEncoding::EucKr, "EUC-KR", "windows-949"},
    {TextEncoding::Windows1252, "Windows-1252", "windows-1252"},
}};

const EncodingNames& NamesOf(TextEncoding encoding) {
    for (const EncodingNames& names : kNames) {
        if (names.encoding == encoding) {
            return names;
        }
    }
    return kNames[0];
}

}  // namespace

std::string_view EncodingName(TextEncoding encoding) { return NamesOf(encoding).shown; }

const char* ConverterName(TextEncoding encoding) { return NamesOf(encoding).converter; }

}  // namespace varneth::pack
