#pragma once
// Cuts subtitle bytes into pieces that are decoded, converted and re-encoded one at a time: the
// work then needs memory for one piece beside its input and output, not three copies of the
// whole text, and a cancel is heard between two pieces. A piece ends at a line end, where every
// encoding we read is back in its initial state and OpenCC's phrases never run across; a line
// that runs on past a second piece's length is cut at a character boundary instead.
#include <cstddef>
#include <string_view>

#include "pack/encoding/text_types.h"

namespace varneth::pack {

// Small enough that a cancel is heard within a few tens of milliseconds of conversion.
inline constexpr std::size_t kTextPieceBytes = 256u << 10;

// The end of the piece of `body` (the text after its byte-order mark, in `encoding`) that starts
// at `start`, a piece boundary. Past `start` whenever start < body.size().
std::size_t PieceEnd(std::string_view body, std::size_t start, TextEncoding encoding,
                     std::size_t pieceBytes = kTextPieceBytes);

}  // namespace varneth::pack
