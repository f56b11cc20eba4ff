#pragma once
// The work behind DecodeSubtitle and RecodeSubtitle, one piece of the text at a time (see
// text_pieces.h): each piece is decoded, converted and encoded before the next is read, so the
// memory beside input and output is one piece, and a cancel is heard within each of the three
// steps' turns. Only the functions of subtitle_text.cpp use it.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "pack/base/pack_error.h"
#include "pack/encoding/text_types.h"

namespace varneth::pack {

struct PlainText {
    std::string utf8;
    TextEncoding encoding = TextEncoding::Utf8;
    bool hadBom = false;
    bool exact = true;
    bool converterMissing = false;  // glibc lacks the conversion: nothing was decoded
    bool cancelled = false;         // nothing was decoded
};

// The whole text as UTF-8, without its marks.
PlainText DecodePlain(std::string_view bytes, std::optional<TextEncoding> forced,
                      const std::atomic<bool>* cancel);

// Rewrites `original` as `options` say; options.changesNothing() is the caller's case.
RecodedSubtitle RecodeInPieces(std::string_view original, const RecodeOptions& options,
                               const std::atomic<bool>* cancel);

// A text already decoded and converted, written as RecodeInPieces would write its original:
// `original` and `originalHadBom` are what decoding found. The text is taken, and must be
// well-formed UTF-8, as decoding and the conversions leave it: it is not checked again, and when
// it is written as UTF-8 without a change of script it becomes the bytes without a copy.
RecodedSubtitle EncodeInPieces(std::string utf8, TextEncoding original, bool originalHadBom,
                               const RecodeOptions& options, const std::atomic<bool>* cancel);

}  // namespace varneth::pack
