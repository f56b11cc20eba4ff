#include "ui/pack/saved_file.h"

#include <QFileInfo>

#include "pack/pack_listing.h"
#include "pack/sniff.h"

namespace varneth {

SavedFileKind SniffSavedFile(const QString& path) {
    const pack::Sniffed sniffed = pack::SniffFile(std::filesystem::path(path.toStdU16String()));
    if (pack::IsPack(sniffed.kind))
        return SavedFileKind::Pack;
    if (sniffed.kind == pack::FileKind::WebPage &&
        !pack::IsSubtitleName(QFileInfo(path).fileName().toStdString())) {
        return SavedFileKind::WebPage;
    }
    return SavedFileKind::Other;
}

}  // namespace varneth
