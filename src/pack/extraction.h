#pragma once
// Carries out an extraction plan (extraction_plan.h), treating the pack as hostile. Only regular
// files are written; nothing is overwritten unless asked; each file is written to a temporary name
// in its target folder and renamed into place only when complete, so a failure or a cancel leaves
// no partial file. Limits are counted on the bytes actually produced. The result names every file
// written (with a note where the text could not be converted faithfully), every entry left out
// and why, and the error that ended the run, if any; it says whether the extraction is complete.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/extraction_limits.h"
#include "pack/extraction_plan.h"
#include "pack/pack_error.h"
#include "pack/pack_listing.h"
#include "pack/subtitle_text.h"

namespace varneth::pack {

struct ExtractProgress {
    std::uint64_t bytesWritten = 0;   // over all files so far
    std::uint64_t bytesExpected = 0;  // the declared sizes of the chosen entries; 0 when unknown
    int filesWritten = 0;
    std::string currentEntry;
};

enum class FileNote {
    Lossy,                 // some bytes of the text did not decode and became U+FFFD
    Utf8InsteadOfGb18030,  // a character GB18030 cannot hold: written as UTF-8 with a mark
    Utf8InsteadOfOwn,      // the same, when the text kept its own encoding (Big5, say)
    NotText,               // a conversion was asked, but the bytes are a bitmap subtitle
};

// "lossy", "UTF-8 instead of GB18030", "UTF-8 instead of its own encoding", "not text, written as
// it is".
std::string_view NoteText(FileNote note);

struct WrittenFile {
    std::string entry;           // the listed path
    std::filesystem::path file;  // the full path written
    EntryId id;
    std::vector<FileNote> notes;
    // Further notes in English: what a subtitle conversion met ("converted as far as it goes",
    // ...) and kKeptAsItIsNote for a text too large to convert.
    std::vector<std::string> remarks;
};

struct SkippedEntry {
    std::string entry;
    PackErrorKind why = PackErrorKind::None;
    EntryId id;          // empty for a request that matched no entry
    std::string detail;  // English, for logs and the command line
};

struct ExtractResult {
    std::vector<WrittenFile> written;   // files completed, also when an error ended the run
    std::vector<SkippedEntry> skipped;  // entries not written (encrypted, not a regular file, ...)
    PackError error;

    // Every planned entry written and nothing ended the run early.
    [[nodiscard]] bool complete() const { return error.ok() && skipped.empty(); }
};

// Beside the options and the plan, never inside them: what only a running extraction needs.
// Every call comes on the extracting thread.
struct ExtractControl {
    const std::atomic<bool>* cancel = nullptr;             // may be set from another thread
    std::function<void(const ExtractProgress&)> progress;  // now and then
    // As each entry is begun, and as its file is renamed into place (before the next entry is
    // begun): whoever may lose the run before its end (a child process ended from outside) still
    // knows every file that is on disk, and which entry was under way.
    std::function<void(const PlannedEntry&)> entryBegun;
    std::function<void(const WrittenFile&)> fileWritten;
};

ExtractResult ExtractByPlan(const ExtractionPlan& plan, const ExtractControl& control = {});

// Lists the pack, guesses languages when a video is named, plans and carries the plan out.
ExtractResult ExtractPack(const std::filesystem::path& pack, const ExtractOptions& options,
                          const ExtractControl& control = {});

// One entry name made safe to create inside a folder: no "..", no absolute path or drive letter,
// backslashes as separators, no control characters, Windows' reserved names suffixed, each part
// at most 255 bytes of UTF-8. Flat unless keepFolders; never empty.
std::filesystem::path SafeRelativePath(std::string_view entryPath, bool keepFolders);
// The same with folders kept, as UTF-8 with '/' between the parts: for reading and naming,
// where a path would only be taken apart again.
std::string SafeRelativeUtf8(std::string_view entryPath);

}  // namespace varneth::pack
