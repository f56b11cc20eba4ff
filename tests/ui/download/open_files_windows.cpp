// Windows: a file open for writing refuses a reader who does not share writing. The probe shares
// reading and deleting, so it never stands in the way of the transfer's own reads or its move.
#include <windows.h>

#include <QDir>
#include <vector>

#include "open_files.h"

namespace varneth::testing {

namespace {

struct WrittenFile {
    QString path;
    bool held = false;
};

std::vector<WrittenFile> FilesWrittenIn(const QString& folder) {
    std::vector<WrittenFile> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = QDir::toNativeSeparators(dir.filePath(name));
        HANDLE probe = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool held =
            probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
        if (probe != INVALID_HANDLE_VALUE)
            CloseHandle(probe);
        files.push_back({path, held});
    }
    return files;
}

}  // namespace

int OpenFilesIn(const QString& folder) {
    int open = 0;
    for (const WrittenFile& file : FilesWrittenIn(folder))
        open += file.held ? 1 : 0;
    return open;
}

qint64 OpenBytesIn(const QString& folder) {
    qint64 bytes = 0;
    for (const WrittenFile& file : FilesWrittenIn(folder)) {
        if (!file.held)
            continue;
        // Attributes only: shares everything, and the size is the handle's, not the folder's
        // entry that Windows may bring up to date only on closing.
        HANDLE handle =
            CreateFileW(reinterpret_cast<const wchar_t*>(file.path.utf16()), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            continue;
        LARGE_INTEGER size{};
        if (GetFileSizeEx(handle, &size))
            bytes += size.QuadPart;
        CloseHandle(handle);
    }
    return bytes;
}

}  // namespace varneth::testing
