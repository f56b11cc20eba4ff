#pragma once
// What a file the download dialog has just saved turns out to be, from its bytes: a pack, which
// goes on to the pack window, or anything else, which stays as it was saved. (The site's error
// page in a file's place never gets this far: the transfer refuses it before the rename.)
#include <QString>

namespace varneth {

enum class SavedFileKind { Pack, Other };

SavedFileKind SniffSavedFile(const QString& path);

}  // namespace varneth
