/*
 * Lists a pack, and the packs inside it, as one flat listing, then reads one entry's bytes by id
 * or by listed path. Lister::Walk streams each opened pack's entries in order and keeps their raw
 * names in a NameGroup per pack. A file entry whose name and content show a pack is copied to a
 * temporary file and walked in place, as a child group. One entry count and one total of produced
 * bytes are shared across the whole run. Finish must follow Walk: it decodes each group's names
 * with one encoding and prefixes them with the holder's decoded path.
 */
#include "pack/archive/pack_listing.h"

#include <algorithm>

#include "pack/archive/names_encoding.h"
#include "pack/archive/pack_walk.h"
#include "pack/archive/sniff.h"
#include "pack/base/name_parts.h"
#include "pack/base/sniff_bytes.h"
#include "pack/subtitle/subtitle_kind.h"

namespace varneth::pack {
namespace {

// Each opened pack's names, decoded together once the walk is over.
struct NameGroup {
    int parentEntry = -1;  // the entry that holds this pack; -1 for the opened pack
    // Indexes into listing_.entries, parallel to rawNames: member i carries name rawNames[i].
    std::vector<std::size_t> members;
    std::vector<std::string> rawNames;
};

class Lister {
  public:
    Lister(NamesEncoding names, const std::atomic<bool>* cancel, const ExtractLimits& limits)
        : names_(names), cancel_(cancel), limits_(limits) {}

    // What ended this pack's listing: its own failure, or one that ends the run.
    PackError Walk(const PackSource& source, const std::string& displayName, const EntryId& pack,
                   int parentEntry) {
        PackReader reader;
        // A failed open of the opened pack ends the listing; a failed open of a nested pack is
        // handled just below.
        if (PackError e = reader.Open(source, displayName, limits_.maxEntries); !e.ok()) {
            if (parentEntry >= 0) {
                // A nested "pack" we cannot open stays an ordinary entry, with the reason.
                PackEntry& holder = listing_.entries[std::size_t(parentEntry)];
                holder.nestedPack = false;
                holder.error = e;
                // OpenNested set nestedPack before calling Walk, so it is reset here; returning ok
                // lets the outer pack go on.
                return {};
            }
            return e;
        }
        // An index, not a reference: nested walks push more groups and can reallocate groups_, so
        // groups_[group] is looked up again each time. Entries are kept by index for the same
        // reason.
        const std::size_t group = groups_.size();
        groups_.push_back({parentEntry, {}, {}});
        // One counter per opened pack, adding into total_, which spans every pack of the run.
        ProducedBytes produced(limits_, total_);
        RawEntry raw;
        // position counts every entry the reader returns, folders and links included, so it is the
        // entry's ordinal in this pack.
        for (std::uint32_t position = 0; reader.Next(raw); ++position) {
            if (IsCancelled(cancel_)) {
                return CancelledError();
            }
            // count_ is never reset between packs, so maxEntries bounds the whole listing, nested
            // entries included: with a limit of 10000, the 10001st entry anywhere fails the run.
            if (++count_ > limits_.maxEntries) {
                return {PackErrorKind::LimitReached,
                        "more than " + std::to_string(limits_.maxEntries) + " entries"};
            }
            const std::size_t index = listing_.entries.size();
            PackEntry entry;
            entry.id = pack.Child(position);
            entry.size = raw.size;
            entry.encrypted = raw.encrypted;
            entry.kind = raw.kind;
            entry.depth = int(entry.id.depth());
            listing_.entries.push_back(entry);
            groups_[group].members.push_back(index);
            groups_[group].rawNames.push_back(raw.name);
            // Encrypted data cannot be read, so such entries are never sniffed or opened.
            if (raw.kind == EntryKind::File && !raw.encrypted && HasPackExtension(raw.name)) {
                // A pack too deep is not an error here: it stays an ordinary entry, and only the
                // flag records it for Finish.
                if (entry.depth + 1 > limits_.maxDepth) {
                    depthLimited_ = true;
                } else if (PackError e = OpenNested(reader, produced, raw, index); !e.ok()) {
                    return e;
                }
            }
            // This runs after OpenNested too: whatever it left unread of the entry is drained or
            // left to libarchive's skip.
            if (raw.kind == EntryKind::File && !raw.encrypted) {
                if (PackError e = PassOver(reader, true, produced, cancel_); !e.ok()) {
                    return e;
                }
            }
        }
        // Next returns false both at the end and on a failure; error() is ok at the end.
        return reader.error();
    }

    PackListing Finish(PackError error) {
        listing_.error = std::move(error);
        // Groups were created parent first, so a parent's path is decoded before its children's.
        for (const NameGroup& group : groups_) {
            const NamesEncoding encoding =
                names_ != NamesEncoding::Auto ? names_ : DetectNamesEncoding(group.rawNames);
            const std::string prefix =
                group.parentEntry < 0 ? std::string()
                                      : listing_.entries[std::size_t(group.parentEntry)].path + "/";
            if (group.parentEntry < 0) {
                // Only the opened pack's encoding is reported for the listing as a whole.
                listing_.namesEncoding = encoding;
            }
            for (std::size_t i = 0; i < group.members.size(); ++i) {
                PackEntry& entry = listing_.entries[group.members[i]];
                entry.path = prefix + DecodeName(group.rawNames[i], encoding);
                entry.namesEncoding = encoding;
                entry.subtitle = entry.kind == EntryKind::File && IsSubtitleName(entry.path);
            }
        }
        // The depth note never hides a real failure, and errorIsDepthOnly lets callers tell it
        // apart from one.
        if (depthLimited_ && listing_.error.ok()) {
            listing_.errorIsDepthOnly = true;
            listing_.error = {PackErrorKind::LimitReached, "packs nested deeper than " +
                                                               std::to_string(limits_.maxDepth) +
                                                               " were not opened"};
        }
        return std::move(listing_);
    }

  private:
    // Opens a nested pack in place when its content is a pack. Its own failure stays on its
    // entry and the outer pack goes on; the error returned is the outer pack's or the run's.
    PackError OpenNested(PackReader& reader, ProducedBytes& produced, const RawEntry& raw,
                         std::size_t index) {
        // The entry's size limit is counted from zero for the head and the spooled copy.
        produced.StartEntry();
        std::string head;
        // At most 4096 bytes are read to sniff. For a non-pack they stay consumed, and the
        // caller's PassOver handles the rest.
        if (PackError e = ReadHead(reader, 4096, head, produced); !e.ok()) {
            return e;
        }
        if (!IsPack(SniffBytes(head).kind)) {
            return {};
        }
        // The copy lives until this method returns, so it outlives the nested Walk that reads it
        // through PackSource::Copy.
        TempPackFile file;
        if (PackError e = SpoolRest(reader, head, file, produced, cancel_); !e.ok()) {
            return e;
        }
        listing_.entries[index].nestedPack = true;
        const EntryId id = listing_.entries[index].id;
        PackError inner =
            Walk(PackSource::Copy(file), std::string(LastPart(raw.name)), id, int(index));
        // Failures that end the run, such as a cancel, propagate. Any other inner failure stays on
        // the holder, and the outer walk continues.
        if (!inner.ok() && EndsTheRun(inner.kind)) {
            return inner;
        }
        if (!inner.ok()) {
            listing_.entries[index].error = std::move(inner);
        }
        return {};
    }

    NamesEncoding names_;
    const std::atomic<bool>* cancel_;
    const ExtractLimits& limits_;
    std::uint64_t total_ = 0;
    std::uint64_t count_ = 0;
    std::vector<NameGroup> groups_;
    bool depthLimited_ = false;  // a pack lay deeper than the limit and was not opened
    PackListing listing_;
};

}  // namespace

PackListing ListPack(const std::filesystem::path& pack, const ListOptions& options,
                     const std::atomic<bool>* cancel) {
    Lister lister(options.names, cancel, options.limits);
    // An empty id as the root, and -1 because the opened pack has no holder.
    PackError error = lister.Walk(PackSource::File(pack), DisplayNameOf(pack), EntryId{}, -1);
    return lister.Finish(std::move(error));
}

EntryBytes ReadEntry(const std::filesystem::path& pack, const EntryId& id, std::uint64_t maxBytes,
                     const std::atomic<bool>* cancel) {
    EntryBytes out;
    bool found = false;
    IdWalk walk;
    walk.wanted.insert(id);
    walk.onEntry = [&](const EntryId&, const RawEntry& entry, EntryStream& data) -> PackError {
        found = true;
        if (entry.encrypted) {
            return {PackErrorKind::Encrypted, "the entry is encrypted"};
        }
        // Whatever maxBytes asks, no more than 64 MiB is kept.
        const std::uint64_t cap = std::min<std::uint64_t>(maxBytes, 64ull << 20);
        constexpr std::size_t kStep = 64 * 1024;
        // Grown as the data comes: a generous `maxBytes` costs nothing for a short entry.
        while (out.bytes.size() <= cap) {
            if (IsCancelled(cancel)) {
                return CancelledError();
            }
            const std::size_t filled = out.bytes.size();
            // Grows by at most 64 KiB and never past cap + 1. For example, with cap 100000 and
            // 65536 filled, it grows by min(65536, 34465) = 34465.
            out.bytes.resize(filled + std::min<std::size_t>(kStep, std::size_t(cap) + 1 - filled));
            const std::int64_t n = data.Read(out.bytes.data() + filled, out.bytes.size() - filled);
            // Shrinks to the bytes really read; on -1 the size stays at `filled`.
            out.bytes.resize(filled + std::size_t(std::max<std::int64_t>(n, 0)));
            if (n < 0) {
                return data.error();
            }
            if (n == 0) {
                break;
            }
        }
        if (out.bytes.size() > cap) {
            out.bytes.resize(std::size_t(cap));
            out.truncated = true;
        }
        return {};
    };
    PackError nested;
    // Only the last nested failure is kept.
    walk.onNestedError = [&](const EntryId&, const PackError& e) { nested = e; };
    out.error = WalkEntries(pack, walk, cancel);
    // The wanted entry may have lain in a nested pack that could not be read, so that failure is
    // reported before a plain NotFound.
    if (out.error.ok() && !found) {
        out.error =
            !nested.ok() ? nested : PackError{PackErrorKind::NotFound, "no entry " + ToString(id)};
    }
    return out;
}

EntryBytes ReadEntry(const std::filesystem::path& pack, std::string_view entryPath,
                     std::uint64_t maxBytes, NamesEncoding names) {
    // Lists with the default limits.
    const PackListing listed = ListPack(pack, {names, {}});
    for (const PackEntry& entry : listed.entries) {
        // The first match wins; nested paths such as "inner.zip/name.srt" match too.
        if (entry.path == entryPath) {
            return ReadEntry(pack, entry.id, maxBytes);
        }
    }
    EntryBytes out;
    // A depth-only error is not reported; a missing path then reads as NotFound.
    out.error = !listed.error.ok() && !listed.errorIsDepthOnly
                    ? listed.error
                    : PackError{PackErrorKind::NotFound, "no entry " + std::string(entryPath)};
    return out;
}

}  // namespace varneth::pack
