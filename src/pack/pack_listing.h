#pragma once
// Lists a pack's entries with readable names: the pack's index. The pack is streamed from its file
// with libarchive: memory does not grow with the pack. Zip names stored without the UTF-8 flag are
// decoded with one encoding per pack, detected over all its names together unless the caller
// chooses one. Packs inside the pack are opened in place, to a depth of 3, and their entries are
// listed after them with paths such as "inner.zip/name.srt". Each entry carries an id (see
// entry_id.h) by which it is read and extracted later; a nested pack that cannot be read carries
// its own error, and the listing goes on after it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/entry_id.h"
#include "pack/extraction_limits.h"
#include "pack/pack_error.h"

namespace varneth::pack {

// Auto detects; the others force one encoding on every name without the UTF-8 flag.
enum class NamesEncoding { Auto, Utf8, Gb18030, Big5, Cp437 };

enum class EntryKind { File, Folder, Link, Other };

struct PackEntry {
    EntryId id;
    std::string path;        // decoded, UTF-8, '/' between folders and nested packs
    std::uint64_t size = 0;  // as the pack declares it; 0 when unknown
    bool encrypted = false;
    bool subtitle = false;    // by extension, see IsSubtitleName
    bool nestedPack = false;  // a pack inside the pack; its own entries follow it
    EntryKind kind = EntryKind::File;
    int depth = 0;  // 0 for entries of the opened pack, 1 inside a nested pack, ...
    NamesEncoding namesEncoding = NamesEncoding::Utf8;  // the one its pack's names were read with
    // A pack inside the pack that could not be read (damaged, unsupported, refused): why. Entries
    // of it read before the damage are listed; the rest are missing.
    PackError error;
};

struct PackListing {
    std::vector<PackEntry> entries;  // in the pack's order; entries read before an error stay
    NamesEncoding namesEncoding = NamesEncoding::Utf8;  // the opened pack's (detected or chosen)
    PackError error;  // what ended the listing of the opened pack, or a run-wide limit or cancel
    // `error` says only that packs nested deeper than the limit stayed closed: the rest is whole.
    bool errorIsDepthOnly = false;

    // The listing's error, or else the first nested pack's: None when every entry was listed.
    [[nodiscard]] PackError FirstProblem() const;
    [[nodiscard]] bool complete() const { return FirstProblem().ok(); }
    [[nodiscard]] const PackEntry* Find(const EntryId& id) const;
};

struct ListOptions {
    NamesEncoding names = NamesEncoding::Auto;
    ExtractLimits limits;
};

// A single subtitle file (not a pack) lists as one entry named after the file. `cancel` may be
// set from another thread.
PackListing ListPack(const std::filesystem::path& pack, const ListOptions& options = {},
                     const std::atomic<bool>* cancel = nullptr);

// True for the subtitle extensions srt, ass, ssa, vtt, sub, idx, smi and sup, in any case.
[[nodiscard]] bool IsSubtitleName(std::string_view name);

// Reads one entry's bytes (for the preview or a language guess), at most `maxBytes` of them;
// `truncated` says the entry was longer. One pass over the pack, which ends at the entry: a pack
// damaged after it reads the entry as extraction does. `cancel` may be set from another thread.
struct EntryBytes {
    std::string bytes;
    bool truncated = false;
    PackError error;
};
EntryBytes ReadEntry(const std::filesystem::path& pack, const EntryId& id, std::uint64_t maxBytes,
                     const std::atomic<bool>* cancel = nullptr);
// The same by listed path, for scripts that know names only: lists the pack first (two passes);
// the first entry of that path is read.
EntryBytes ReadEntry(const std::filesystem::path& pack, std::string_view entryPath,
                     std::uint64_t maxBytes, NamesEncoding names = NamesEncoding::Auto);

// The names encoding as the command line writes it: "utf-8", "gb18030", "big5", "cp437", "auto".
std::string_view NamesEncodingName(NamesEncoding encoding);
bool ParseNamesEncoding(std::string_view name, NamesEncoding& out);

}  // namespace varneth::pack
