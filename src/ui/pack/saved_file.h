#pragma once
// What a file the download dialog has just saved turns out to be, from its bytes: a pack, which
// goes on to the pack window, or anything else, which stays as it was saved. (The site's error
// page in a file's place never gets this far: the transfer refuses it before the rename.)
#include <filesystem>
#include <optional>

#include <QString>

#include "pack/base/sniff_bytes.h"

namespace varneth {

enum class SavedFileKind { Pack, Other };

SavedFileKind SniffSavedFile(const QString& path);

// What the first 4 KB of a regular file say it is; nothing when it cannot be read.
std::optional<pack::Sniffed> SniffHeadOf(const std::filesystem::path& file);

}  // namespace varneth
