#pragma once
// The videos of one folder (not of its subfolders), for pairing a season pack with them. Names are
// kept as the file system hands them over, so that a subtitle lands beside the very file; a copy
// made valid UTF-8 is kept for display. A folder that is missing, unreadable or goes away while it
// is read gives an error and no videos: a half-read folder would report episodes as missing.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varneth::pack {

struct FolderVideo {
    std::filesystem::path path;  // as the file system gave it
    std::string name;            // the file name as valid UTF-8, for display and for reading
    bool operator==(const FolderVideo&) const = default;
};

enum class FolderError { None, Missing, NotAFolder, Unreadable, TooManyVideos };

struct FolderVideos {
    std::vector<FolderVideo> videos;  // sorted by name
    FolderError error = FolderError::None;
};

// Memory stays bounded in a folder of any size: only videos are kept, at most `maxVideos`.
FolderVideos ListFolderVideos(const std::filesystem::path& folder, std::size_t maxVideos = 20'000);

// mkv, mp4, avi, ts, m2ts, wmv, mov, webm, flv, rmvb and m4v, in any case.
[[nodiscard]] bool IsVideoName(std::string_view name);

// A path's file name or whole text as valid UTF-8, whatever bytes the file system holds.
std::string DisplayName(const std::filesystem::path& path);

// For the user, in Chinese; and a short ASCII key for JSON.
std::string_view FolderErrorMessage(FolderError error);
std::string_view FolderErrorKey(FolderError error);

}  // namespace varneth::pack
