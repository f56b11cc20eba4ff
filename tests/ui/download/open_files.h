#pragma once
// The files this process holds open in a folder, for the tests that cancel a transfer halfway:
// Linux lists its descriptors (an unnamed temporary file counts too); Windows has no such list,
// but every file there has a name and a file open for writing refuses a reader who will not share
// writing. Each side in a file of its own.
#include <QString>

namespace varneth::testing {

// Files held open (on Windows: open for writing) in `folder`.
int OpenFilesIn(const QString& folder);
// The bytes in those files.
qint64 OpenBytesIn(const QString& folder);

}  // namespace varneth::testing
