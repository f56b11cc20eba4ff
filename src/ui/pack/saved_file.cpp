#include "ui/pack/saved_file.h"

#include "pack/sniff.h"

namespace varneth {

SavedFileKind SniffSavedFile(const QString& path) {
    const pack::Sniffed sniffed = pack::SniffFile(std::filesystem::path(path.toStdU16String()));
    return pack::IsPack(sniffed.kind) ? SavedFileKind::Pack : SavedFileKind::Other;
}

}  // namespace varneth
