#pragma once
// Lists a pack's entries with readable names. The pack is streamed from its file with libarchive:
// memory does not grow with the pack. Zip names stored without the UTF-8 flag are decoded with one
// encoding for the whole pack, detected over all its names together unless the caller chooses one.
// Packs inside the pack are opened in place, to a depth of 3, and their entries are listed after
// them with paths such as "inner.zip/name.srt".
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/pack_error.h"

namespace varneth::pack {

// Auto detects; the others force one encoding on every name without the UTF-8 flag.
enum class NamesEncoding { Auto, Utf8, Gb18030, Big5, Cp437 };

enum class EntryKind { File, Folder, Link, Other };

struct PackEntry {
    std::string path;        // decoded, UTF-8, '/' between folders and nested packs
    std::uint64_t size = 0;  // as the pack declares it; 0 when unknown
    bool encrypted = false;
    bool subtitle = false;    // by extension, see IsSubtitleName
    bool nestedPack = false;  // a pack inside the pack; its own entries follow it
    EntryKind kind = EntryKind::File;
    int depth = 0;  // 0 for entries of the opened pack, 1 inside a nested pack, ...
};

struct PackListing {
    std::vector<PackEntry> entries;  // in the pack's order; entries read before an error stay
    NamesEncoding namesEncoding = NamesEncoding::Utf8;  // the one used (detected or chosen)
    PackError error;
};

struct ListOptions {
    NamesEncoding names = NamesEncoding::Auto;
    const std::atomic<bool>* cancel = nullptr;  // may be set from another thread
};

// A single subtitle file (not a pack) lists as one entry named after the file.
PackListing ListPack(const std::filesystem::path& pack, const ListOptions& options = {});

// True for the subtitle extensions srt, ass, ssa, vtt, sub, idx, smi and sup, in any case.
[[nodiscard]] bool IsSubtitleName(std::string_view name);

// Reads one entry's bytes (for the preview), at most `maxBytes` of them; `truncated` says the
// entry was longer. Entries of nested packs are named by their listed path.
struct EntryBytes {
    std::string bytes;
    bool truncated = false;
    PackError error;
};
EntryBytes ReadEntry(const std::filesystem::path& pack, std::string_view entryPath,
                     std::uint64_t maxBytes, NamesEncoding names = NamesEncoding::Auto);

// The names encoding as the command line writes it: "utf-8", "gb18030", "big5", "cp437", "auto".
std::string_view NamesEncodingName(NamesEncoding encoding);
bool ParseNamesEncoding(std::string_view name, NamesEncoding& out);

}  // namespace varneth::pack
