#include "pack/archive/pack_walk.h"

#include "pack/archive/sniff.h"
#include "pack/base/name_parts.h"
#include "pack/base/sniff_bytes.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

class Walker {
  public:
    Walker(const IdWalk& walk, const std::atomic<bool>* cancel) : walk_(walk), cancel_(cancel) {}

    // `pack` is the id of the nested pack walked (empty chain for the opened one).
    PackError Walk(const PackSource& source, const std::string& displayName, const EntryId& pack) {
        PackReader reader;
        if (PackError e = reader.Open(source, displayName, walk_.limits.maxEntries); !e.ok()) {
            // A nested pack refused as it opens (too many entries declared, say) is its own
            // failure, whatever the kind.
            if (!pack.chain.empty() && walk_.onNestedError) {
                walk_.onNestedError(pack, e);
            }
            return pack.chain.empty() ? e : PackError{};
        }
        ProducedBytes produced(walk_.limits, total_);
        RawEntry raw;
        for (std::uint32_t position = 0; MoreWantedAfter(pack, position) && reader.Next(raw);
             ++position) {
            if (IsCancelled(cancel_)) {
                return CancelledError();
            }
            if (++count_ > walk_.limits.maxEntries) {
                return {PackErrorKind::LimitReached,
                        "more than " + std::to_string(walk_.limits.maxEntries) + " entries"};
            }
            const EntryId id = pack.Child(position);
            produced.StartEntry();
            const bool wanted = walk_.wanted.count(id) != 0;
            const bool holdsWanted = HoldsWanted(id) && raw.kind == EntryKind::File &&
                                     !raw.encrypted && int(id.depth()) < walk_.limits.maxDepth;
            if (holdsWanted) {
                if (PackError e = Descend(reader, raw, id, wanted, produced); !e.ok()) {
                    return e;
                }
            } else if (wanted) {
                EntryStream data(reader, produced);
                if (PackError e = walk_.onEntry(id, raw, data); !e.ok()) {
                    return e;
                }
            }
            if (raw.kind == EntryKind::File && !raw.encrypted) {
                if (PackError e = PassOver(reader, false, produced, cancel_); !e.ok()) {
                    return e;
                }
            }
        }
        return reader.error();
    }

  private:
    // Whether a wanted entry lies within `pack` at a position after `position` - 1.
    bool MoreWantedAfter(const EntryId& pack, std::uint32_t position) const {
        const auto next = walk_.wanted.lower_bound(pack.Child(position));
        return next != walk_.wanted.end() && (pack.chain.empty() || next->IsInside(pack));
    }

    bool HoldsWanted(const EntryId& id) const {
        const auto next = walk_.wanted.upper_bound(id);
        return next != walk_.wanted.end() && next->IsInside(id);
    }

    // Copies the nested pack aside, hands it over itself when it is wanted too, and walks into it
    // when its content is a pack. Its own failures are reported and the walk goes on.
    PackError Descend(PackReader& reader, const RawEntry& raw, const EntryId& id, bool wanted,
                      ProducedBytes& produced) {
        std::string head;
        TempPackFile copy;
        PackError e = ReadHead(reader, 4096, head, produced);
        if (e.ok()) {
            e = SpoolRest(reader, head, copy, produced, cancel_);
        }
        if (!e.ok()) {
            return e;  // the outer pack's data failed, or a run-wide limit
        }
        if (wanted) {
            EntryStream data(copy);
            if (PackError written = walk_.onEntry(id, raw, data); !written.ok()) {
                return written;
            }
        }
        if (!IsPack(SniffBytes(head).kind)) {
            return {};
        }
        PackError inner = Walk(PackSource::Copy(copy), std::string(LastPart(raw.name)), id);
        if (!inner.ok() && EndsTheRun(inner.kind)) {
            return inner;
        }
        if (!inner.ok() && walk_.onNestedError) {
            walk_.onNestedError(id, inner);
        }
        return {};
    }

    const IdWalk& walk_;
    const std::atomic<bool>* cancel_;
    std::uint64_t total_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace

PackError WalkEntries(const std::filesystem::path& pack, const IdWalk& walk,
                      const std::atomic<bool>* cancel) {
    Walker walker(walk, cancel);
    return walker.Walk(PackSource::File(pack), DisplayNameOf(pack), EntryId{});
}

bool EndsTheRun(PackErrorKind kind) {
    switch (kind) {
        case PackErrorKind::Cancelled:
        case PackErrorKind::LimitReached:
        case PackErrorKind::DiskFull:
        case PackErrorKind::NoPermission:
        case PackErrorKind::Io:
            return true;
        default:
            return false;
    }
}

std::string DisplayNameOf(const std::filesystem::path& pack) {
    return Utf8FromPath(pack.filename());
}

}  // namespace varneth::pack
