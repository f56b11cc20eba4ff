#pragma once
// The splits of a fit: one candidate offset per item (a cue, an anchor), in order, by dynamic
// programming. Each item scores under each candidate; each change of candidate between two items
// costs a fixed penalty, so a split is made only where it earns more than the penalty, and only
// a few are made. The speech and the text alignment share it.
#include <cstddef>
#include <functional>
#include <vector>

namespace varneth::pack {

// "A few": an ad break, a recap, a cold open, and room for one more.
inline constexpr int kMaxSplits = 4;
// The way back through the choices is kept in a byte an item, candidate and count of splits.
inline constexpr std::size_t kMaxPieceCandidates = 256 / (kMaxSplits + 1);

// The candidate of each item; `mayStartPiece(i)` says whether item i may begin a new piece (items
// that start together move as one). `candidates` from 1 to kMaxPieceCandidates.
std::vector<std::size_t> ChoosePieces(std::size_t items, std::size_t candidates, double penalty,
                                      const std::function<double(std::size_t, std::size_t)>& score,
                                      const std::function<bool(std::size_t)>& mayStartPiece);

}  // namespace varneth::pack
