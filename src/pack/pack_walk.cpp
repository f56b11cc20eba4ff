/*
 * Walks a pack a second time and hands the caller only the entries it wants. Each pack's names are
 * decoded with the encoding the listing recorded for its prefix, so the paths match those the
 * listing built. The walk opens a nested pack only when `wantedInside` accepts its prefix and the
 * content sniffs as a pack. Each wanted entry goes to `onEntry` while the reader sits at its data.
 * One entry count and one byte total span every pack the walk reaches.
 */
#include "pack/pack_walk.h"

#include "pack/names_encoding.h"
#include "pack/sniff.h"

namespace varneth::pack {
namespace {

class Walker {
  public:
    explicit Walker(const SelectedWalk& walk) : walk_(walk) {}

    PackError Walk(const std::filesystem::path& file, const std::string& displayName,
                   const std::string& prefix, int depth) {
        PackReader reader;
        if (PackError e = reader.Open(file, displayName, walk_.limits.maxEntries); !e.ok()) {
            // A nested pack that fails to open is skipped, and the outer walk goes on.
            return depth == 0 ? e : PackError{};
        }
        const auto known = walk_.encodings.find(prefix);
        // A prefix with no recorded encoding is read as UTF-8.
        const NamesEncoding encoding =
            known != walk_.encodings.end() ? known->second : NamesEncoding::Utf8;
        ProducedBytes produced(walk_.limits, total_);
        RawEntry raw;
        while (reader.Next(raw)) {
            if (IsCancelled(walk_.cancel)) {
                return CancelledError();
            }
            if (++count_ > walk_.limits.maxEntries) {
                return {PackErrorKind::LimitReached,
                        "more than " + std::to_string(walk_.limits.maxEntries) + " entries"};
            }
            const std::string path = prefix + DecodeName(raw.name, encoding);
            produced.StartEntry();
            // A wanted entry goes to `onEntry` and is never opened as a pack, even when it is one.
            if (walk_.wanted(path)) {
                if (PackError e = walk_.onEntry(path, raw, reader, produced); !e.ok()) {
                    return e;
                }
            } else if (raw.kind == EntryKind::File && !raw.encrypted &&
                       depth + 1 <= walk_.limits.maxDepth && HasPackExtension(raw.name) &&
                       walk_.wantedInside(path + "/")) {
                if (PackError e = Descend(reader, raw, path, depth, produced); !e.ok()) {
                    return e;
                }
            }
            // Whatever `onEntry` or the nested walk left of the entry's data is skipped before the
            // next header.
            if (raw.kind == EntryKind::File && !raw.encrypted) {
                if (PackError e = PassOver(reader, false, produced, walk_.cancel); !e.ok()) {
                    return e;
                }
            }
        }
        // A reader failure after the last header is returned as the walk's result.
        return reader.error();
    }

  private:
    // Opens a nested pack in place when its content is a pack.
    PackError Descend(PackReader& reader, const RawEntry& raw, const std::string& path, int depth,
                      ProducedBytes& produced) {
        std::string head;
        if (PackError e = ReadHead(reader, 4096, head, produced); !e.ok()) {
            return e;
        }
        // Content that does not sniff as a pack is passed over like any other entry.
        if (!IsPack(SniffBytes(head).kind)) {
            return {};
        }
        TempPackFile nested;
        if (PackError e = SpoolRest(reader, head, nested, produced, walk_.cancel); !e.ok()) {
            return e;
        }
        // Errors of the nested walk, including its reader error, end the outer walk as well.
        return Walk(nested.path(), std::string(LastPart(raw.name)), path + "/", depth + 1);
    }

    const SelectedWalk& walk_;
    std::uint64_t total_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace

PackError WalkSelected(const std::filesystem::path& pack, const SelectedWalk& walk) {
    Walker walker(walk);
    // The opened pack has the empty prefix, matching the "" key of the listing's encodings.
    return walker.Walk(pack, DisplayNameOf(pack), "", 0);
}

std::string DisplayNameOf(const std::filesystem::path& pack) {
    return pack.filename().string();
}

}  // namespace varneth::pack
