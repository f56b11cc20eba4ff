#include "pack/extract/entry_conversion.h"

#include <utility>

#include "pack/encoding/subtitle_text.h"
#include "pack/subtitle/subtitle_conversion.h"

namespace varneth::pack {
namespace {

void NoteRecode(const RecodedSubtitle& recoded, const RecodeOptions& recode, ConvertedEntry& out) {
    if (!recoded.exact) {
        out.notes.push_back(FileNote::Lossy);
    }
    if (recoded.fellBackToUtf8) {
        out.notes.push_back(recode.encoding == TargetEncoding::Gb18030
                                ? FileNote::Utf8InsteadOfGb18030
                                : FileNote::Utf8InsteadOfOwn);
    }
    if (recoded.keptAsIs) {
        out.remarks.push_back(recoded.note);
    }
}

void TakeRecoded(RecodedSubtitle recoded, const RecodeOptions& recode, ConvertedEntry& out) {
    out.error = std::move(recoded.error);
    if (out.error.ok()) {
        NoteRecode(recoded, recode, out);
        out.bytes = std::move(recoded.bytes);
    }
}

}  // namespace

ConvertedEntry ConvertEntryText(std::string_view original, const Conversion& conversion,
                                const std::atomic<bool>* cancel) {
    ConvertedEntry out;
    if (conversion.subtitle.changesNothing()) {
        TakeRecoded(RecodeSubtitle(original, conversion.recode, cancel), conversion.recode, out);
        return out;
    }
    // The subtitle goes down once: bytes to text, text to cues, the steps, cues to text, text to
    // bytes. Each step takes the text the one before gave up, so one text is held at a time.
    DecodedSubtitle decoded = DecodeForConversion(original, conversion.recode.source, cancel);
    if (decoded.cancelled) {
        out.error = CancelledError();
        return out;
    }
    ConvertedSubtitle converted =
        ConvertDecodedSubtitle(std::move(decoded.utf8), conversion.subtitle);
    out.remarks = std::move(converted.notes);
    out.isSrt = converted.format == CueFormat::Srt;
    if (!converted.changed && conversion.recode.changesNothing()) {
        out.bytes.assign(original);  // nothing converted and nothing else asked: the bytes as read
        return out;
    }
    if (IsCancelled(cancel)) {
        out.error = CancelledError();
        return out;
    }
    TakeRecoded(
        EncodeConvertedSubtitle(std::move(converted.text), decoded, conversion.recode, cancel),
        conversion.recode, out);
    if (!decoded.exact && (out.notes.empty() || out.notes.front() != FileNote::Lossy)) {
        out.notes.insert(out.notes.begin(), FileNote::Lossy);
    }
    return out;
}

}  // namespace varneth::pack
