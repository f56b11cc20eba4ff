#pragma once
// An entry of a pack named by where it lies, never by its decoded name: the chain of its positions,
// one per pack on the way ({3} is the opened pack's fourth header, {3, 0} the first header of the
// pack held by that one). Names can repeat and decode differently from run to run; positions are
// what a second read of the same file meets again, in the same order.
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varneth::pack {

struct EntryId {
    std::vector<std::uint32_t> chain;  // never empty for a listed entry

    auto operator<=>(const EntryId&) const = default;
    bool operator==(const EntryId&) const = default;

    [[nodiscard]] std::size_t depth() const { return chain.empty() ? 0 : chain.size() - 1; }
    // True when this entry lies inside the nested pack `pack`, at any depth.
    [[nodiscard]] bool IsInside(const EntryId& pack) const;
    // The id of the entry at `position` inside this nested pack.
    [[nodiscard]] EntryId Child(std::uint32_t position) const;
};

// "3", "3/0": positions joined by '/'.
std::string ToString(const EntryId& id);
std::optional<EntryId> ParseEntryId(std::string_view text);
std::ostream& operator<<(std::ostream& out, const EntryId& id);

}  // namespace varneth::pack
