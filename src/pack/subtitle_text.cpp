/*
 * Turns subtitle bytes into UTF-8 for reading, and encodes them again for writing. It also parses
 * the names of encodings, output targets and script changes. DecodePlain takes a forced encoding
 * or detects one, strips its mark, and repairs UTF-8 or converts other encodings with iconv. It
 * then removes any UTF-8 marks left at the start. DecodeSubtitle adds script detection to that.
 * RecodeSubtitle converts the script when asked and encodes for the target, falling back to UTF-8
 * with a mark when the target cannot hold the text. Every name parser goes through NormalizedName,
 * so case, dashes, underscores and spaces never matter.
 */
#include "pack/subtitle_text.h"

#include <array>
#include <utility>

#include "pack/encoding_detection.h"
#include "pack/iconv_converter.h"
#include "pack/script_conversion.h"
#include "pack/utf8_validity.h"

namespace varneth::pack {
namespace {

// What DecodePlain learned along with the text; `exact` is handed to the repair or the decoder,
// which report through it.
struct PlainText {
    std::string utf8;
    TextEncoding encoding = TextEncoding::Utf8;
    bool hadBom = false;
    bool exact = true;
    bool converterMissing = false;  // glibc lacks the conversion: nothing was decoded
};

// Decoding without the script: rewriting does not need it, and it costs a pass over the text.
PlainText DecodePlain(std::string_view bytes, std::optional<TextEncoding> forced) {
    // A forced encoding skips detection, but the mark length is still measured for it, so a mark
    // that matches the forced encoding is stripped.
    const DetectedEncoding detected =
        forced ? DetectedEncoding{*forced, BomLength(bytes, *forced)} : DetectEncoding(bytes);
    PlainText text;
    text.encoding = detected.encoding;
    text.hadBom = detected.bomLength > 0;
    const std::string_view body = bytes.substr(detected.bomLength);
    if (text.encoding == TextEncoding::Utf8) {
        text.utf8 = detected.checkedValidUtf8 ? std::string(body) : RepairUtf8(body, text.exact);
    } else {
        IconvConverter converter("UTF-8", IconvName(text.encoding));
        // A missing converter is only recorded here; RecodeSubtitle checks it and stops with an
        // error.
        text.converterMissing = !converter.valid();
        text.utf8 = converter.DecodeToUtf8(body, CodeUnitSize(text.encoding),
                                           Utf8Growth(text.encoding), text.exact);
    }
    // A mark written twice, or GB18030's own form of it: at the start of a text U+FEFF is never
    // content, and left in place it would read as a mark once the text is written as UTF-8.
    const std::string_view utf8Bom = BomFor(TextEncoding::Utf8);
    // Any number of leading UTF-8 marks is removed. hadBom is then set even when detection found
    // no mark, so a target that keeps the encoding writes one back.
    std::size_t marks = 0;
    while (std::string_view(text.utf8).substr(marks, utf8Bom.size()) == utf8Bom)
        marks += utf8Bom.size();
    if (marks > 0) {
        text.utf8.erase(0, marks);
        text.hadBom = true;
    }
    return text;
}

// With no mark, the text is moved out without a copy.
std::string WithBom(std::string_view bom, std::string&& text) {
    if (bom.empty())
        return std::move(text);
    std::string out;
    out.reserve(bom.size() + text.size());
    out.append(bom).append(text);
    return out;
}

// Lowercases ASCII letters only and drops '-', '_' and ' '. "UTF-8", "utf_8" and "Utf 8" all give
// "utf8".
std::string NormalizedName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

}  // namespace

std::string_view EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
            return "UTF-16LE";
        case TextEncoding::Utf16Be:
            return "UTF-16BE";
        case TextEncoding::Gb18030:
            return "GB18030";
        case TextEncoding::Big5:
            return "Big5";
        case TextEncoding::ShiftJis:
            return "Shift_JIS";
        case TextEncoding::EucKr:
            return "EUC-KR";
        case TextEncoding::Windows1252:
            return "Windows-1252";
    }
    return "UTF-8";
}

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
    // Linear search over the table; an unknown name gives nullopt. "utf16" without a byte order
    // means little-endian.
    const std::string key = NormalizedName(name);
    for (const auto& [known, encoding] : kNames)
        if (key == known)
            return encoding;
    return std::nullopt;
}

DecodedSubtitle DecodeSubtitle(std::string_view bytes, std::optional<TextEncoding> forced) {
    PlainText plain = DecodePlain(bytes, forced);
    DecodedSubtitle decoded;
    decoded.utf8 = std::move(plain.utf8);
    decoded.encoding = plain.encoding;
    decoded.hadBom = plain.hadBom;
    decoded.exact = plain.exact;
    decoded.script = DetectScript(decoded.utf8);
    return decoded;
}

// When options.changesNothing() holds, the original bytes are returned without decoding. On a
// missing converter or a failed script conversion, the result carries the error and no bytes.
RecodedSubtitle RecodeSubtitle(std::string_view original, const RecodeOptions& options) {
    RecodedSubtitle result;
    if (options.changesNothing()) {
        result.bytes.assign(original);
        return result;
    }
    PlainText text = DecodePlain(original, options.source);
    if (text.converterMissing) {
        result.error = {PackErrorKind::Unsupported, "this system cannot convert from " +
                                                        std::string(EncodingName(text.encoding))};
        return result;
    }
    result.exact = text.exact;
    if (options.script != ScriptChange::Keep) {
        ScriptConversion converted = ConvertScript(text.utf8, options.script);
        if (!converted.error.ok()) {
            result.error = std::move(converted.error);
            return result;
        }
        text.utf8 = std::move(converted.utf8);
    }
    // A Utf8 target drops any mark; a Utf8Bom target always writes one, whatever the source had.
    switch (options.encoding) {
        case TargetEncoding::Utf8:
            result.bytes = std::move(text.utf8);
            return result;
        case TargetEncoding::Utf8Bom:
            result.bytes = WithBom(BomFor(TextEncoding::Utf8), std::move(text.utf8));
            return result;
        case TargetEncoding::Gb18030:
        case TargetEncoding::Keep:
            break;
    }
    const TextEncoding target =
        options.encoding == TargetEncoding::Gb18030 ? TextEncoding::Gb18030 : text.encoding;
    // A mark is written only if the source had one, in the target's own form. For example, a
    // UTF-16LE source with a mark, kept as it is, gets the UTF-16LE mark before the encoded bytes.
    const std::string_view bom = text.hadBom ? BomFor(target) : std::string_view{};
    if (target == TextEncoding::Utf8) {
        result.bytes = WithBom(bom, std::move(text.utf8));
        return result;
    }
    IconvConverter converter(IconvName(target), "UTF-8");
    // EncodeStrict gives nothing when some character has no bytes in the target encoding; then the
    // code below runs.
    if (std::optional<std::string> encoded = converter.EncodeStrict(text.utf8)) {
        result.bytes = WithBom(bom, std::move(*encoded));
        return result;
    }
    // The text has characters the encoding lacks (simplified ones in Big5, say, or the few
    // private-use ones glibc's GB18030 has no bytes for): UTF-8 with a mark keeps every one of
    // them, and players read it.
    result.fellBackToUtf8 = true;
    result.bytes = WithBom(BomFor(TextEncoding::Utf8), std::move(text.utf8));
    return result;
}

// Accepts "keep", "utf8", "utf8bom" and "gb18030" after normalizing, so "UTF-8-BOM" works. On any
// other name, out is left untouched and the result is false.
bool ParseTargetEncoding(std::string_view name, TargetEncoding& out) {
    const std::string key = NormalizedName(name);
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

// Accepts only "keep", "simplified" and "traditional" after normalizing, and leaves out untouched
// on failure.
bool ParseScriptChange(std::string_view name, ScriptChange& out) {
    const std::string key = NormalizedName(name);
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
