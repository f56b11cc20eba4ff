/*
 * Lists the videos of one folder: the entries its FolderListing reports as regular files whose
 * names end in a video extension, each kept with its path as the file system gave it and a valid
 * UTF-8 name, sorted by path. An open state other than Folder, a read error, or too many videos
 * ends the listing with an error and an empty list, so a caller gets every video or none.
 * FolderErrorMessage and FolderErrorKey turn that error into the user's text and a JSON key.
 */
#include "pack/episodes/folder_videos.h"

#include "pack/base/name_parts.h"
#include "text/ascii.h"

#include <algorithm>
#include <array>

#include "pack/encoding/utf8_validity.h"
#include "pack/system/folder_listing.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

constexpr std::array<std::string_view, 11> kVideoExtensions{
    "mkv", "mp4", "avi", "ts", "m2ts", "wmv", "mov", "webm", "flv", "rmvb", "m4v"};

}  // namespace

bool IsVideoName(std::string_view name) { return HasExtensionAmong(name, kVideoExtensions); }

std::string DisplayName(const std::filesystem::path& path) {
    // Any bytes a Linux file system holds; UTF-8 from Windows' UTF-16.
    const std::string bytes = Utf8FromPath(path);
    bool exact = true;
    // A valid name is returned as it came; any other is handed to RepairUtf8, so the result is
    // valid UTF-8 either way.
    return IsValidUtf8(bytes) ? bytes : RepairUtf8(bytes, exact);
}

FolderVideos ListFolderVideos(const std::filesystem::path& folder, std::size_t maxVideos) {
    FolderVideos result;
    FolderListing listing;
    switch (listing.Open(folder)) {
        case FolderState::Folder:
            break;
        case FolderState::Missing:
            result.error = FolderError::Missing;
            return result;
        case FolderState::NotAFolder:
            result.error = FolderError::NotAFolder;
            return result;
        case FolderState::Unreadable:
            result.error = FolderError::Unreadable;
            return result;
    }
    std::filesystem::path name;
    bool regularFile = false;
    while (listing.Next(name, regularFile)) {
        // A link to a video counts: the subtitle goes beside the link, where the player looks.
        if (!regularFile)
            continue;
        std::string shown = DisplayName(name);
        if (!IsVideoName(shown))
            continue;
        // The check comes before the push, so at most maxVideos are kept: with maxVideos 2, the
        // third video sets TooManyVideos, and with 0 the first one does.
        if (result.videos.size() == maxVideos) {
            result.error = FolderError::TooManyVideos;
            break;
        }
        result.videos.push_back({folder / name, std::move(shown)});
    }
    // A listing that fails partway is checked again: a folder removed while it was read reports
    // Missing, any other failure Unreadable; an error already set is kept.
    if (listing.error() && result.error == FolderError::None)
        result.error = StateOfFolder(folder) == FolderState::Missing ? FolderError::Missing
                                                                     : FolderError::Unreadable;
    // Clearing here keeps a partial list from ever reaching the caller.
    if (result.error != FolderError::None) {
        result.videos.clear();
        return result;
    }
    // Paths are compared with std::filesystem::path's operator<, so the order does not depend on
    // the listing's order.
    std::sort(result.videos.begin(), result.videos.end(),
              [](const FolderVideo& a, const FolderVideo& b) { return a.path < b.path; });
    return result;
}

std::string_view FolderErrorMessage(FolderError error) {
    switch (error) {
        case FolderError::None:
            return "";
        case FolderError::Missing:
            return "文件夹不存在或已被移走";
        case FolderError::NotAFolder:
            return "所选的不是文件夹";
        case FolderError::Unreadable:
            return "无法读取文件夹";
        case FolderError::TooManyVideos:
            return "文件夹里的视频太多";
    }
    // Reached only by a value outside the listed enumerators.
    return "";
}

std::string_view FolderErrorKey(FolderError error) {
    switch (error) {
        case FolderError::None:
            return "";
        case FolderError::Missing:
            return "folderMissing";
        case FolderError::NotAFolder:
            return "notAFolder";
        case FolderError::Unreadable:
            return "folderUnreadable";
        case FolderError::TooManyVideos:
            return "tooManyVideos";
    }
    return "";
}

}  // namespace varneth::pack
