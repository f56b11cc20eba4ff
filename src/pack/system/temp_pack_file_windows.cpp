// Windows: a file in the temporary folder that the system deletes when its handle closes, which
// it also does for a process ended by a cap, a cancel or a crash. No one else opens it: it is
// shared with nobody, and libarchive reads it through this handle.
#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

#include "pack/system/native_files.h"
#include "pack/system/temp_pack_file.h"

namespace varneth::pack {
namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::filesystem::path TemporaryFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    return n > 0 && n <= MAX_PATH + 1 ? std::filesystem::path(std::wstring(buffer, n))
                                      : std::filesystem::path(L".");
}

}  // namespace

TempPackFile::TempPackFile() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::filesystem::path folder = TemporaryFolder();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name =
            folder / (L"varneth-pack-" + std::to_wstring(random() % 1'000'000'000) + L".tmp");
        HANDLE h =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(h);
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return;
        }
    }
}

TempPackFile::~TempPackFile() {
    if (valid()) {
        CloseHandle(AsHandle(handle_));
    }
}

bool TempPackFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // Appended at the end whatever the file position: ReadAt moves it.
        OVERLAPPED at{};
        at.Offset = 0xFFFFFFFF;
        at.OffsetHigh = 0xFFFFFFFF;
        DWORD n = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(AsHandle(handle_), bytes.data(), chunk, &n, &at) || n == 0) {
            return false;
        }
        bytes.remove_prefix(n);
        size_ += n;
    }
    return true;
}

std::int64_t TempPackFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    return native::ReadAt(handle_, offset, buffer, size);
}

}  // namespace varneth::pack
