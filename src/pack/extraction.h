#pragma once
// Extracts chosen entries of a pack into a folder, treating the pack as hostile. Only regular files
// are written; names are made safe; nothing is overwritten unless asked; each file is written to a
// temporary name in the target folder and renamed into place only when complete, so a failure or
// a cancel leaves no partial file. Limits are counted on the bytes actually produced. The result
// names every file written, every entry skipped and why, and the error that ended the run, if any.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pack/pack_error.h"
#include "pack/pack_listing.h"
#include "pack/subtitle_text.h"

namespace varneth::pack {

struct ExtractLimits {
    std::uint64_t maxEntries = 10'000;
    std::uint64_t maxEntryBytes = 128ull << 20;
    std::uint64_t maxTotalBytes = 512ull << 20;
    int maxDepth = 3;                      // nested packs opened, the outer one is depth 0
    std::uint64_t bombRatio = 1000;        // output bytes per input byte ...
    std::uint64_t bombFloor = 1ull << 20;  // ... once more than this was produced
};

struct ExtractProgress {
    std::uint64_t bytesWritten = 0;   // over all files so far
    std::uint64_t bytesExpected = 0;  // the declared sizes of the chosen entries; 0 when unknown
    int filesWritten = 0;
    std::string currentEntry;
};

struct ExtractOptions {
    std::filesystem::path targetFolder;
    // Listed paths (as ListPack gives them). Empty: every subtitle, nested packs included.
    std::vector<std::string> entries;
    NamesEncoding names = NamesEncoding::Auto;
    bool keepFolders = false;  // entries land in their own subfolders instead of flat
    bool overwrite = false;    // otherwise a free name such as "name (2).srt" is chosen
    RecodeOptions recode;      // applied to subtitles only
    // When set, subtitles are named for this video and land beside it (targetFolder is ignored).
    std::filesystem::path forVideo;
    ExtractLimits limits;
    const std::atomic<bool>* cancel = nullptr;             // may be set from another thread
    std::function<void(const ExtractProgress&)> progress;  // called on the extracting thread
};

struct WrittenFile {
    std::string entry;           // the listed path
    std::filesystem::path file;  // the full path written
};

struct SkippedEntry {
    std::string entry;
    PackErrorKind why = PackErrorKind::None;
};

struct ExtractResult {
    std::vector<WrittenFile> written;   // files completed, also when an error ended the run
    std::vector<SkippedEntry> skipped;  // entries not written (encrypted, not a regular file, ...)
    PackError error;
};

ExtractResult ExtractPack(const std::filesystem::path& pack, const ExtractOptions& options);

// One entry name made safe to create inside a folder: no "..", no absolute path or drive letter,
// backslashes as separators, no control characters, Windows' reserved names suffixed, each part
// at most 255 bytes of UTF-8. Flat unless keepFolders; never empty.
std::filesystem::path SafeRelativePath(std::string_view entryPath, bool keepFolders);

}  // namespace varneth::pack
