/*
 * Lists every entry of a pack and of the packs nested in it, and reads one entry back by its
 * listed path. `Lister::Walk` streams each pack's headers and records entries with their raw
 * names, one `NameGroup` per opened pack. It recurses into nested packs through `OpenNested` and
 * keeps one entry count and one byte total for the whole run. `Finish` must run after the walk: it
 * decodes every group's names, builds the paths, and records the encoding chosen for each pack
 * prefix. `ReadEntry` lists the pack first, then hands those encodings to `WalkSelected`, so the
 * second pass rebuilds the same paths.
 */
#include "pack/pack_listing.h"

#include "pack/names_encoding.h"
#include "pack/pack_walk.h"
#include "pack/sniff.h"

namespace varneth::pack {
namespace {

// Each opened pack's names, decoded together once the walk is over.
struct NameGroup {
    int parentEntry = -1;  // the entry that holds this pack; -1 for the opened pack
    // Indexes into `out_.listing.entries`; `rawNames[i]` is the undecoded name of `members[i]`.
    std::vector<std::size_t> members;
    std::vector<std::string> rawNames;
};

class Lister {
  public:
    Lister(NamesEncoding names, const std::atomic<bool>* cancel, const ExtractLimits& limits)
        : names_(names), cancel_(cancel), limits_(limits) {}

    void Walk(const std::filesystem::path& file, const std::string& displayName, int depth,
              int parentEntry) {
        PackReader reader;
        if (PackError e = reader.Open(file, displayName, limits_.maxEntries); !e.ok()) {
            // An error on the opened pack, or a run-wide entry limit, ends the listing.
            if (depth == 0 || e.kind == PackErrorKind::LimitReached) {
                out_.listing.error = e;
            } else {
                // A nested "pack" we cannot open stays an ordinary entry.
                out_.listing.entries[std::size_t(parentEntry)].nestedPack = false;
            }
            return;
        }
        // The group is reached by index, not by reference, because nested walks push more groups
        // and may reallocate `groups_`.
        const std::size_t group = groups_.size();
        groups_.push_back({parentEntry, {}, {}});
        // A fresh `ProducedBytes` is made for each pack, but all of them add into the one
        // `total_`.
        ProducedBytes produced(limits_, total_);
        RawEntry raw;
        while (reader.Next(raw)) {
            if (IsCancelled(cancel_)) {
                out_.listing.error = CancelledError();
                return;
            }
            // `count_` counts entries over every nested pack together. With `maxEntries` 1000, the
            // 1001st entry stops the run.
            if (++count_ > limits_.maxEntries) {
                out_.listing.error = {
                    PackErrorKind::LimitReached,
                    "more than " + std::to_string(limits_.maxEntries) + " entries"};
                return;
            }
            const std::size_t index = out_.listing.entries.size();
            PackEntry entry;
            entry.size = raw.size;
            entry.encrypted = raw.encrypted;
            entry.kind = raw.kind;
            entry.depth = depth;
            out_.listing.entries.push_back(entry);
            groups_[group].members.push_back(index);
            groups_[group].rawNames.push_back(raw.name);
            if (raw.kind == EntryKind::File && !raw.encrypted && HasPackExtension(raw.name)) {
                // With `maxDepth` 3, an entry at depth 3 would open at depth 4: the pack stays
                // closed and the limit is only noted.
                if (depth + 1 > limits_.maxDepth) {
                    out_.depthLimited = true;
                } else if (!OpenNested(reader, produced, raw, depth, index)) {
                    return;
                }
            }
            // The rest of the entry's data is skipped, including whatever a nested pack's spool or
            // head read left unread.
            if (raw.kind == EntryKind::File && !raw.encrypted) {
                if (PackError e = PassOver(reader, true, produced, cancel_); !e.ok()) {
                    out_.listing.error = e;
                    return;
                }
            }
        }
        // The first error is kept: a reader failure at the end is recorded only if nothing failed
        // before.
        if (!reader.error().ok() && out_.listing.error.ok()) {
            out_.listing.error = reader.error();
        }
    }

    DetailedListing Finish() {
        // Groups were created parent first, so a parent's path is decoded before its children's.
        for (NameGroup& group : groups_) {
            // Detection looks at all the names of one pack together, so every name in a pack gets
            // one encoding.
            const NamesEncoding encoding =
                names_ != NamesEncoding::Auto ? names_ : DetectNamesEncoding(group.rawNames);
            // Example: a parent entry whose path decoded to "inner.zip" gives the prefix
            // "inner.zip/".
            const std::string prefix =
                group.parentEntry < 0
                    ? std::string()
                    : out_.listing.entries[std::size_t(group.parentEntry)].path + "/";
            // `WalkSelected` looks encodings up by this same prefix.
            out_.encodings[prefix] = encoding;
            for (std::size_t i = 0; i < group.members.size(); ++i) {
                PackEntry& entry = out_.listing.entries[group.members[i]];
                entry.path = prefix + DecodeName(group.rawNames[i], encoding);
                entry.subtitle = entry.kind == EntryKind::File && IsSubtitleName(entry.path);
            }
        }
        // There is no "" group when the opened pack failed to open, so the encoding falls back to
        // UTF-8.
        out_.listing.namesEncoding =
            out_.encodings.count("") != 0 ? out_.encodings[""] : NamesEncoding::Utf8;
        // The depth limit becomes the listing's error only when no other error was recorded.
        if (out_.depthLimited && out_.listing.error.ok()) {
            out_.errorIsDepthOnly = true;
            out_.listing.error = {PackErrorKind::LimitReached,
                                  "packs nested deeper than " + std::to_string(limits_.maxDepth) +
                                      " were not opened"};
        }
        return std::move(out_);
    }

  private:
    // False when the walk must stop (the error is recorded).
    bool OpenNested(PackReader& reader, ProducedBytes& produced, const RawEntry& raw, int depth,
                    std::size_t index) {
        produced.StartEntry();
        std::string head;
        // Only the first 4096 bytes are read to sniff the content; an entry named like a pack but
        // holding something else stays an ordinary entry.
        PackError e = ReadHead(reader, 4096, head, produced);
        if (e.ok() && !IsPack(SniffBytes(head).kind)) {
            return true;
        }
        TempPackFile file;
        if (e.ok()) {
            // The head already read is written first, then the rest of the entry.
            e = SpoolRest(reader, head, file, produced, cancel_);
        }
        if (!e.ok()) {
            out_.listing.error = e;
            return false;
        }
        out_.listing.entries[index].nestedPack = true;
        Walk(file.path(), std::string(LastPart(raw.name)), depth + 1, int(index));
        // Any error from the nested walk stops the outer walk as well.
        return out_.listing.error.ok();
    }

    NamesEncoding names_;
    const std::atomic<bool>* cancel_;
    // Held by reference: the limits must outlive the `Lister`.
    const ExtractLimits& limits_;
    std::uint64_t total_ = 0;
    std::uint64_t count_ = 0;
    std::vector<NameGroup> groups_;
    DetailedListing out_;
};

}  // namespace

DetailedListing ListPackDetailed(const std::filesystem::path& pack, NamesEncoding names,
                                 const std::atomic<bool>* cancel, const ExtractLimits& limits) {
    Lister lister(names, cancel, limits);
    lister.Walk(pack, DisplayNameOf(pack), 0, -1);
    return lister.Finish();
}

PackListing ListPack(const std::filesystem::path& pack, const ListOptions& options) {
    return ListPackDetailed(pack, options.names, options.cancel, ExtractLimits{}).listing;
}

bool IsSubtitleName(std::string_view name) {
    return HasExtensionAmong(name, {"srt", "ass", "ssa", "vtt", "sub", "idx", "smi", "sup"});
}

EntryBytes ReadEntry(const std::filesystem::path& pack, std::string_view entryPath,
                     std::uint64_t maxBytes, NamesEncoding names) {
    EntryBytes out;
    const DetailedListing listed = ListPackDetailed(pack, names, nullptr, ExtractLimits{});
    // A listing stopped by a limit still carries the encodings of the packs it reached.
    if (!listed.listing.error.ok() && listed.listing.error.kind != PackErrorKind::LimitReached) {
        out.error = listed.listing.error;
        return out;
    }
    bool found = false;
    SelectedWalk walk;
    walk.encodings = listed.encodings;
    // `found` makes only the first entry with that path wanted; later duplicates and further
    // descents are refused.
    walk.wanted = [&](std::string_view path) { return !found && path == entryPath; };
    walk.wantedInside = [&](std::string_view prefix) {
        // Example: for "inner.zip/a.srt", the prefix "inner.zip/" matches, so the walk opens
        // inner.zip.
        return !found && entryPath.substr(0, prefix.size()) == prefix;
    };
    walk.onEntry = [&](const std::string&, const RawEntry& entry, PackReader& reader,
                       ProducedBytes& produced) -> PackError {
        found = true;
        if (entry.encrypted) {
            return {PackErrorKind::Encrypted, "the entry is encrypted"};
        }
        // The cap is the smaller of `maxBytes` and 64 MiB. One byte more is read to tell a longer
        // entry apart: with a cap of 1000, 1001 bytes read are cut back to 1000 and marked
        // truncated.
        const std::uint64_t cap = std::min<std::uint64_t>(maxBytes, 64ull << 20);
        if (PackError e = ReadHead(reader, std::size_t(cap) + 1, out.bytes, produced); !e.ok()) {
            return e;
        }
        if (out.bytes.size() > cap) {
            out.bytes.resize(std::size_t(cap));
            out.truncated = true;
        }
        return {};
    };
    out.error = WalkSelected(pack, walk);
    // The walk ended without reaching the path, so the entry is reported as not found.
    if (out.error.ok() && !found) {
        out.error = {PackErrorKind::NotFound, "no entry " + std::string(entryPath)};
    }
    return out;
}

}  // namespace varneth::pack
