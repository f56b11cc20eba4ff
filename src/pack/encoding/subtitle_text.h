#pragma once
// Makes subtitle bytes readable and rewrites them on request. Decoding tries a byte-order mark,
// then UTF-8 validity, then uchardet limited to the encodings subtitles are written in. Rewriting
// changes only the encoding and, on request, the script (OpenCC); line ends and the subtitle's own
// structure stay as they are. All text handed out is UTF-8.
// Both run over the text one piece at a time and take an optional cancel flag, heard between two
// pieces of each step. A text subtitle past a size of its own is not rewritten but kept as it is.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "pack/encoding/text_types.h"

namespace varneth::pack {

// Never fails: undecodable bytes become U+FFFD. `forced` overrides detection (the user's choice).
DecodedSubtitle DecodeSubtitle(std::string_view bytes,
                               std::optional<TextEncoding> forced = std::nullopt,
                               const std::atomic<bool>* cancel = nullptr);

// Keep with Keep returns the bytes unchanged. A script change with Keep writes the text back in
// its own encoding (with its mark, if it had one).
RecodedSubtitle RecodeSubtitle(std::string_view original, const RecodeOptions& options,
                               const std::atomic<bool>* cancel = nullptr);

// A subtitle's way through a conversion, each step once: DecodeForConversion makes the text (as
// DecodeSubtitle does, without reading its script, which nothing there needs), the caller converts
// it (subtitle_conversion.h), and EncodeConvertedSubtitle writes it out as RecodeSubtitle would
// have written the original: Keep means the encoding `decoded` found, with its mark when it had
// one. The converted text is taken; it must be well-formed UTF-8, as the conversions leave a
// decoded text. options.source is not read.
DecodedSubtitle DecodeForConversion(std::string_view bytes, std::optional<TextEncoding> forced,
                                    const std::atomic<bool>* cancel = nullptr);
RecodedSubtitle EncodeConvertedSubtitle(std::string converted, const DecodedSubtitle& decoded,
                                        const RecodeOptions& options,
                                        const std::atomic<bool>* cancel = nullptr);

}  // namespace varneth::pack
