#pragma once
// Finds the encoding of subtitle bytes: a byte-order mark, then the zero bytes of UTF-16 without
// a mark, then UTF-8 validity (a little damage allowed), then uchardet on a bounded sample, its
// answer limited to the encodings subtitles are written in. Also the bridge from TextEncoding to
// ICU's converter names.
#include <cstddef>
#include <string_view>

#include "pack/encoding/text_types.h"

namespace varneth::pack {

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t bomLength = 0;      // bytes of the byte-order mark at the start, 0 without one
    bool checkedValidUtf8 = false;  // every byte after the mark was found well-formed UTF-8
};

DetectedEncoding DetectEncoding(std::string_view bytes);

// The mark `encoding` starts with when `bytes` begins with it, else 0. UTF-8 and UTF-16 only.
std::size_t BomLength(std::string_view bytes, TextEncoding encoding);
std::string_view BomFor(TextEncoding encoding);  // empty for encodings without one

const char* ConverterName(TextEncoding encoding);
// The expected UTF-8 bytes per input byte (to size a buffer once).
double Utf8Growth(TextEncoding encoding);

}  // namespace varneth::pack
