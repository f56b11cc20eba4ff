/*
 * Turns user-given names into encoding, target and script choices, and takes subtitle bytes
 * through decoding and rewriting by handing the work to the piecewise pipeline. Every name parser
 * compares the normalized form of the name with lowercase keys. DecodeSubtitle is
 * DecodeForConversion plus script detection. RecodeSubtitle returns the original bytes when
 * nothing is to change or when the size check turns the text down, and otherwise rewrites it piece
 * by piece.
 */
#include "pack/encoding/subtitle_text.h"

#include <array>
#include <utility>

#include "pack/encoding/script_conversion.h"
#include "pack/encoding/text_pipeline.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

// Drops dashes, underscores and spaces and lowers ASCII letters, so "UTF-8", "utf_8" and "Utf 8"
// all become "utf8".
std::string NormalizedName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        out.push_back(text::AsciiLower(c));
    }
    return out;
}

}  // namespace

std::optional<TextEncoding> ParseEncoding(std::string_view name) {
    // Compared without case, dashes, underscores and spaces. No "ansi": on a Chinese system it
    // means GBK, elsewhere Windows-1252.
    static constexpr std::array<std::pair<std::string_view, TextEncoding>, 23> kNames{{
        {"utf8", TextEncoding::Utf8},
        {"utf16le", TextEncoding::Utf16Le},
        {"utf16", TextEncoding::Utf16Le},
        {"utf16be", TextEncoding::Utf16Be},
        {"gb18030", TextEncoding::Gb18030},
        {"gbk", TextEncoding::Gb18030},
        {"gb2312", TextEncoding::Gb18030},
        {"cp936", TextEncoding::Gb18030},
        {"936", TextEncoding::Gb18030},
        {"big5", TextEncoding::Big5},
        {"big5hkscs", TextEncoding::Big5},
        {"cp950", TextEncoding::Big5},
        {"950", TextEncoding::Big5},
        {"shiftjis", TextEncoding::ShiftJis},
        {"sjis", TextEncoding::ShiftJis},
        {"cp932", TextEncoding::ShiftJis},
        {"euckr", TextEncoding::EucKr},
        {"cp949", TextEncoding::EucKr},
        {"uhc", TextEncoding::EucKr},
        {"windows1252", TextEncoding::Windows1252},
        {"cp1252", TextEncoding::Windows1252},
        {"latin1", TextEncoding::Windows1252},
        {"iso88591", TextEncoding::Windows1252},
    }};
    // A linear search over the table, where several names share one encoding: "GBK", "CP936" and
    // "936" all give Gb18030. An unknown name gives nullopt.
    const std::string key = NormalizedName(name);
    for (const auto& [known, encoding] : kNames)
        if (key == known)
            return encoding;
    return std::nullopt;
}

DecodedSubtitle DecodeForConversion(std::string_view bytes, std::optional<TextEncoding> forced,
                                    const std::atomic<bool>* cancel) {
    // Only these fields are copied. The script keeps its default value, since a conversion never
    // reads it.
    PlainText plain = DecodePlain(bytes, forced, cancel);
    DecodedSubtitle decoded;
    decoded.utf8 = std::move(plain.utf8);
    decoded.encoding = plain.encoding;
    decoded.hadBom = plain.hadBom;
    decoded.exact = plain.exact;
    decoded.cancelled = plain.cancelled;
    return decoded;
}

DecodedSubtitle DecodeSubtitle(std::string_view bytes, std::optional<TextEncoding> forced,
                               const std::atomic<bool>* cancel) {
    DecodedSubtitle decoded = DecodeForConversion(bytes, forced, cancel);
    // A cancelled decode has already released its text, so there is nothing for script detection
    // to read.
    if (!decoded.cancelled)
        decoded.script = DetectScript(decoded.utf8);
    return decoded;
}

RecodedSubtitle RecodeSubtitle(std::string_view original, const RecodeOptions& options,
                               const std::atomic<bool>* cancel) {
    RecodedSubtitle result;
    // No detection is done here: the bytes are copied exactly as they came.
    if (options.changesNothing()) {
        result.bytes.assign(original);
        return result;
    }
    // A text that fails the size check is copied unchanged, and keptAsIs and the note tell the
    // caller why.
    if (!IsRecodedWhole(original.size())) {
        result.bytes.assign(original);
        result.keptAsIs = true;
        result.note = kKeptAsItIsNote;
        return result;
    }
    return RecodeInPieces(original, options, cancel);
}

RecodedSubtitle EncodeConvertedSubtitle(std::string converted, const DecodedSubtitle& decoded,
                                        const RecodeOptions& options,
                                        const std::atomic<bool>* cancel) {
    // Keep resolves to decoded.encoding. The mark goes back when decoded.hadBom is set, which also
    // covers a U+FEFF that DecodePlain dropped from the start of the text.
    return EncodeInPieces(std::move(converted), decoded.encoding, decoded.hadBom, options, cancel);
}

bool ParseTargetEncoding(std::string_view name, TargetEncoding& out) {
    const std::string key = NormalizedName(name);
    // An unknown name leaves `out` untouched and returns false.
    if (key == "keep")
        out = TargetEncoding::Keep;
    else if (key == "utf8")
        out = TargetEncoding::Utf8;
    else if (key == "utf8bom")
        out = TargetEncoding::Utf8Bom;
    else if (key == "gb18030")
        out = TargetEncoding::Gb18030;
    else
        return false;
    return true;
}

bool ParseScriptChange(std::string_view name, ScriptChange& out) {
    const std::string key = NormalizedName(name);
    // The name is the script to convert to: "simplified" means ToSimplified, whatever script the
    // text is in.
    if (key == "keep")
        out = ScriptChange::Keep;
    else if (key == "simplified")
        out = ScriptChange::ToSimplified;
    else if (key == "traditional")
        out = ScriptChange::ToTraditional;
    else
        return false;
    return true;
}

}  // namespace varneth::pack
