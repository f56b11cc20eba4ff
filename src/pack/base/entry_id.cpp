/*
 * Ids are chains of positions. IsInside is a strict prefix test, Child appends one position, and
 * ToString and ParseEntryId read and write the "3/0" text form.
 */
#include "pack/base/entry_id.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace varneth::pack {

bool EntryId::IsInside(const EntryId& pack) const {
    // Strict: {3} is not inside {3}, {3, 0, 2} is inside {3}, and every non-empty id is inside the
    // empty chain.
    return chain.size() > pack.chain.size() &&
           std::equal(pack.chain.begin(), pack.chain.end(), chain.begin());
}

EntryId EntryId::Child(std::uint32_t position) const {
    EntryId child = *this;
    child.chain.push_back(position);
    return child;
}

std::string ToString(const EntryId& id) {
    std::string text;
    for (std::size_t i = 0; i < id.chain.size(); ++i) {
        text += (i > 0 ? "/" : "") + std::to_string(id.chain[i]);
    }
    return text;
}

std::optional<EntryId> ParseEntryId(std::string_view text) {
    EntryId id;
    while (!text.empty()) {
        std::uint32_t position = 0;
        // from_chars takes no sign or space, and a number above the uint32 range fails, so "-1"
        // and "4294967296" are refused.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), position);
        if (error != std::errc() || end == text.data()) {
            return std::nullopt;
        }
        id.chain.push_back(position);
        text.remove_prefix(std::size_t(end - text.data()));
        if (!text.empty()) {
            // A trailing, doubled or other separator fails: "3/", "3//0" and "3-0" give nullopt.
            if (text.front() != '/' || text.size() == 1) {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
    }
    if (id.chain.empty()) {
        return std::nullopt;
    }
    return id;
}

std::ostream& operator<<(std::ostream& out, const EntryId& id) {
    return out << ToString(id);
}

}  // namespace varneth::pack
