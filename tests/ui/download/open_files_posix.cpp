// Linux: the descriptors in /proc/self/fd, each a link to the file it holds.
#include <QDir>
#include <QFileInfo>

#include "open_files.h"

namespace varneth::testing {

namespace {

QFileInfoList DescriptorsIn(const QString& folder) {
    QFileInfoList held;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget().startsWith(folder + "/"))
            held.push_back(fd);
    }
    return held;
}

}  // namespace

int OpenFilesIn(const QString& folder) {
    return static_cast<int>(DescriptorsIn(folder).size());
}

qint64 OpenBytesIn(const QString& folder) {
    qint64 bytes = 0;
    for (const QFileInfo& fd : DescriptorsIn(folder))
        bytes += QFileInfo(fd.filePath()).size();
    return bytes;
}

}  // namespace varneth::testing
