#pragma once
// What a file the download dialog has just saved turns out to be, from its bytes: a pack, which
// goes on to the pack window; the site's error page saved in the file's place; or anything else,
// which stays as it was saved.
#include <QString>

namespace varneth {

enum class SavedFileKind { Pack, WebPage, Other };

// A web page or other text that is not a subtitle counts as WebPage only when the file is not
// named as a subtitle: an odd subtitle saved as ".srt" stays the user's file.
SavedFileKind SniffSavedFile(const QString& path);

}  // namespace varneth
