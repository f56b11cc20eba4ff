#pragma once
// A pack's entries as listing hands them out: the index that the window, the plan and the tool
// read. Only the types live here, so that what shows or plans a pack needs no pack reader.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/base/entry_id.h"
#include "pack/base/pack_error.h"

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

// An entry's kind as the tool writes it: "file", "folder", "link" or "other".
std::string_view EntryKindName(EntryKind kind);

// The names encoding as the command line writes it: "utf-8", "gb18030", "big5", "cp437", "auto".
std::string_view NamesEncodingName(NamesEncoding encoding);
bool ParseNamesEncoding(std::string_view name, NamesEncoding& out);

}  // namespace varneth::pack
