/*
 * Picks a candidate per item to maximise summed scores minus a penalty per change of candidate,
 * with at most kMaxSplits changes, each only where mayStartPiece allows. The dynamic program runs
 * over items, split counts and candidates, then traces back through a byte table of predecessors.
 */
#include "pack/sync/piece_choice.h"

#include <cstdint>
#include <limits>

namespace varneth::pack {

std::vector<std::size_t> ChoosePieces(std::size_t items, std::size_t candidates, double penalty,
                                      const std::function<double(std::size_t, std::size_t)>& score,
                                      const std::function<bool(std::size_t)>& mayStartPiece) {
    const std::size_t n = items, k = candidates, s = kMaxSplits + 1;
    // With no items or no candidates, every item gets candidate 0.
    if (n == 0 || k == 0)
        return std::vector<std::size_t>(n, 0);
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    // best[(i * s + splits) * k + c]: the best score of items 0..i with item i at candidate c.
    std::vector<double> best(n * s * k, kNone);
    std::vector<std::uint8_t> from(n * s * k, 0);  // the previous item's splits * k + candidate
    const auto at = [&](std::size_t i, std::size_t splits, std::size_t c) {
        return (i * s + splits) * k + c;
    };
    for (std::size_t c = 0; c < k; ++c)
        best[at(0, 0, c)] = score(0, c);
    for (std::size_t i = 1; i < n; ++i) {
        const bool split = mayStartPiece(i);
        for (std::size_t c = 0; c < k; ++c) {
            const double own = score(i, c);
            for (std::size_t splits = 0; splits < s; ++splits) {
                double top = best[at(i - 1, splits, c)];
                auto came = static_cast<std::uint8_t>(splits * k + c);
                // A change costs one split and the penalty and is allowed only where a piece may
                // start; staying keeps the split count.
                if (split && splits > 0)
                    for (std::size_t p = 0; p < k; ++p)
                        if (p != c && best[at(i - 1, splits - 1, p)] - penalty > top) {
                            top = best[at(i - 1, splits - 1, p)] - penalty;
                            came = static_cast<std::uint8_t>((splits - 1) * k + p);
                        }
                // States not reachable from item 0 stay at minus infinity, such as 2 splits at
                // item 1.
                if (top == kNone)
                    continue;
                best[at(i, splits, c)] = top + own;
                from[at(i, splits, c)] = came;
            }
        }
    }
    std::size_t end = 0;
    // The end state with the highest score wins, over every split count and candidate, packed as
    // splits * k + c.
    for (std::size_t j = 1; j < s * k; ++j)
        if (best[(n - 1) * s * k + j] > best[(n - 1) * s * k + end])
            end = j;
    std::vector<std::size_t> chosen(n);
    // The packed state modulo k is the item's candidate; the from table gives the previous item's
    // state.
    for (std::size_t i = n; i-- > 0;) {
        chosen[i] = end % k;
        end = from[i * s * k + end];
    }
    return chosen;
}

}  // namespace varneth::pack
