#include "pack/encoding/text_pipeline.h"

#include <cstddef>
#include <utility>

#include "pack/encoding/encoding_converter.h"
#include "pack/encoding/encoding_detection.h"
#include "pack/encoding/script_conversion.h"
#include "pack/encoding/text_pieces.h"
#include "pack/encoding/utf8_validity.h"

namespace varneth::pack {
namespace {

// What detection found, and the text after the mark.
struct Source {
    std::string_view body;
    TextEncoding encoding = TextEncoding::Utf8;
    bool hadBom = false;
    bool checkedValidUtf8 = false;
};

Source Detect(std::string_view bytes, std::optional<TextEncoding> forced) {
    const DetectedEncoding detected =
        forced ? DetectedEncoding{*forced, BomLength(bytes, *forced)} : DetectEncoding(bytes);
    return {bytes.substr(detected.bomLength), detected.encoding, detected.bomLength > 0,
            detected.checkedValidUtf8};
}

void Release(std::string& s) {
    std::string().swap(s);
}

// Decodes the pieces of one text, in order, to UTF-8.
class PieceDecoder {
  public:
    explicit PieceDecoder(const Source& source) : source_(source) {
        if (source.encoding != TextEncoding::Utf8)
            converter_.emplace(ConverterName(source.encoding));
    }

    [[nodiscard]] bool valid() const { return !converter_ || converter_->valid(); }
    // A U+FEFF opened the text (and was dropped).
    [[nodiscard]] bool sawMark() const { return sawMark_; }

    // Appends the piece's text to `out`; `exact` turns false where a byte did not decode.
    void Append(std::string_view piece, std::string& out, bool& exact) {
        const std::size_t from = out.size();
        if (!converter_) {
            if (source_.checkedValidUtf8)
                out.append(piece);
            else
                out.append(RepairUtf8(piece, exact));
        } else {
            out.append(converter_->DecodeToUtf8(piece, exact));
        }
        if (std::exchange(first_, false))
            DropMarks(out, from);
    }

  private:
    // A mark written twice, or GB18030's own form of it: at the start of a text U+FEFF is never
    // content, and left in place it would read as a mark once the text is written as UTF-8.
    void DropMarks(std::string& out, std::size_t from) {
        const std::string_view utf8Bom = BomFor(TextEncoding::Utf8);
        std::size_t end = from;
        while (std::string_view(out).substr(end, utf8Bom.size()) == utf8Bom)
            end += utf8Bom.size();
        if (end > from) {
            out.erase(from, end - from);
            sawMark_ = true;
        }
    }

    const Source& source_;
    std::optional<EncodingConverter> converter_;
    bool first_ = true;
    bool sawMark_ = false;
};

// One run over the text towards one target.
struct Pass {
    std::string bytes;
    PackError error;
    bool exact = true;
    bool didNotFit = false;  // a character has no place in the target encoding
};

struct Target {
    TextEncoding encoding = TextEncoding::Utf8;
    bool alwaysBom = false;      // UTF-8 with its mark, whatever the original had
    bool bomIfOriginal = false;  // the target's mark when the original had one
};

Pass RunPass(const Source& source, ScriptChange script, const Target& target,
             const std::atomic<bool>* cancel) {
    Pass pass;
    PieceDecoder decoder(source);
    std::optional<EncodingConverter> encoder;
    if (target.encoding != TextEncoding::Utf8)
        encoder.emplace(ConverterName(target.encoding));
    // One allocation in the common case; what is reserved and not written is never touched.
    const double growth = target.encoding == TextEncoding::Utf8 ? Utf8Growth(source.encoding) : 1.2;
    pass.bytes.reserve(static_cast<std::size_t>(static_cast<double>(source.body.size()) * growth) +
                       16);
    const auto fail = [&pass](PackError error) {
        pass.error = std::move(error);
        Release(pass.bytes);
        return std::move(pass);
    };
    std::string utf8;  // one piece's text
    bool bomWritten = false;
    const auto writeBom = [&] {
        if (std::exchange(bomWritten, true))
            return;
        if (target.alwaysBom || (target.bomIfOriginal && (source.hadBom || decoder.sawMark())))
            pass.bytes.append(BomFor(target.encoding));
    };
    for (std::size_t start = 0; start < source.body.size();) {
        if (IsCancelled(cancel))
            return fail(CancelledError());
        const std::size_t end = PieceEnd(source.body, start, source.encoding);
        utf8.clear();
        decoder.Append(source.body.substr(start, end - start), utf8, pass.exact);
        start = end;
        writeBom();  // after the first piece: a mark may have been found inside it
        if (script != ScriptChange::Keep) {
            ScriptConversion converted = ConvertScript(utf8, script, cancel);
            if (!converted.error.ok())
                return fail(std::move(converted.error));
            utf8 = std::move(converted.utf8);
        }
        if (!encoder) {
            pass.bytes.append(utf8);
        } else if (std::optional<std::string> encoded = encoder->EncodeStrict(utf8)) {
            pass.bytes.append(*encoded);
        } else {
            pass.didNotFit = true;
            Release(pass.bytes);
            return pass;
        }
    }
    writeBom();
    return pass;
}

}  // namespace

PlainText DecodePlain(std::string_view bytes, std::optional<TextEncoding> forced,
                      const std::atomic<bool>* cancel) {
    const Source source = Detect(bytes, forced);
    PlainText text;
    text.encoding = source.encoding;
    text.hadBom = source.hadBom;
    PieceDecoder decoder(source);
    if (!decoder.valid()) {
        text.converterMissing = true;
        text.exact = false;
        return text;
    }
    text.utf8.reserve(static_cast<std::size_t>(static_cast<double>(source.body.size()) *
                                               Utf8Growth(source.encoding)) +
                      16);
    for (std::size_t start = 0; start < source.body.size();) {
        if (IsCancelled(cancel)) {
            Release(text.utf8);
            text.cancelled = true;
            return text;
        }
        const std::size_t end = PieceEnd(source.body, start, source.encoding);
        decoder.Append(source.body.substr(start, end - start), text.utf8, text.exact);
        start = end;
    }
    text.hadBom = text.hadBom || decoder.sawMark();
    return text;
}

namespace {

// What `options` write, `keepAs` being the encoding TargetEncoding::Keep writes: the original's.
Target TargetOf(const RecodeOptions& options, TextEncoding keepAs) {
    switch (options.encoding) {
        case TargetEncoding::Utf8:
            return {};
        case TargetEncoding::Utf8Bom:
            return {TextEncoding::Utf8, true, false};
        case TargetEncoding::Gb18030:
            return {TextEncoding::Gb18030, false, true};
        case TargetEncoding::Keep:
            break;
    }
    return {keepAs, false, true};
}

RecodedSubtitle RecodeSource(const Source& source, TextEncoding keepAs,
                             const RecodeOptions& options, const std::atomic<bool>* cancel) {
    RecodedSubtitle result;
    if (!PieceDecoder(source).valid()) {
        result.error = {PackErrorKind::Unsupported, "this system cannot convert from " +
                                                        std::string(EncodingName(source.encoding))};
        return result;
    }
    const Target target = TargetOf(options, keepAs);
    Pass pass = RunPass(source, options.script, target, cancel);
    if (pass.didNotFit) {
        // The text has characters the encoding lacks (simplified ones in Big5, say): UTF-8 with
        // a mark keeps every one of them, and players read it.
        result.fellBackToUtf8 = true;
        pass = RunPass(source, options.script, {TextEncoding::Utf8, true, false}, cancel);
    }
    result.bytes = std::move(pass.bytes);
    result.error = std::move(pass.error);
    result.exact = pass.exact;
    return result;
}

}  // namespace

RecodedSubtitle RecodeInPieces(std::string_view original, const RecodeOptions& options,
                               const std::atomic<bool>* cancel) {
    const Source source = Detect(original, options.source);
    return RecodeSource(source, source.encoding, options, cancel);
}

RecodedSubtitle EncodeInPieces(std::string utf8, TextEncoding original, bool originalHadBom,
                               const RecodeOptions& options, const std::atomic<bool>* cancel) {
    const Target target = TargetOf(options, original);
    // Well-formed UTF-8 written as UTF-8 in its own script is the text itself, with a mark or
    // without: the pieces would copy it unchanged. A text that opens with U+FEFF goes through
    // them, which take such marks off.
    if (target.encoding == TextEncoding::Utf8 && options.script == ScriptChange::Keep &&
        !std::string_view(utf8).starts_with(BomFor(TextEncoding::Utf8))) {
        RecodedSubtitle result;
        if (!utf8.empty() && IsCancelled(cancel)) {
            result.error = CancelledError();
            return result;
        }
        if (target.alwaysBom || (target.bomIfOriginal && originalHadBom))
            utf8.insert(0, BomFor(TextEncoding::Utf8));
        result.bytes = std::move(utf8);
        return result;
    }
    const Source source{utf8, TextEncoding::Utf8, originalHadBom, true};
    return RecodeSource(source, original, options, cancel);
}

}  // namespace varneth::pack
