#include "pack/subtitle/cue_budget.h"

#include <algorithm>

namespace varneth::pack {
namespace {

std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

}  // namespace

std::size_t CountCuesAtMost(std::string_view utf8, CueFormat format) {
    if (format == CueFormat::Ass) {
        // One event a line; a line may end in '\r' alone.
        return 1 + std::size_t(std::count_if(utf8.begin(), utf8.end(),
                                             [](char c) { return c == '\n' || c == '\r'; }));
    }
    return Occurrences(utf8, "-->");
}

}  // namespace varneth::pack
