#pragma once
// What an extraction did, as a value: the files written (with notes where the text could not be
// converted faithfully), the entries left out and why, and the error that ended the run. The run
// (extract/extraction.h) fills it; the window and the tool read it, also from a child's JSON.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pack/base/entry_id.h"
#include "pack/base/pack_error.h"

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

}  // namespace varneth::pack
