#pragma once
// What the files a user drops on the program are, and what the drop opens. A pack or a subtitle
// is told by its first bytes, never by its name (the same look the download dialog takes at a
// saved file; no reader parses it here: the pack window reads it in its capped child); a video by
// its name, since only its name is needed to name subtitles for it. Nothing dropped is run or
// handed to the system's default program. One drop opens at most kMostPackWindowsPerDrop pack
// windows; the rest, and every file of another kind, are named in one message.
#include <filesystem>
#include <vector>

#include <QString>

namespace varneth {

enum class DroppedKind { Pack, Subtitle, Video, Folder, Other, Missing, Unreadable };

// From the system's facts and the first 4 KB; may block on a slow disk: call it on a worker.
DroppedKind KindOfDroppedFile(const std::filesystem::path& file);

struct DroppedFile {
    std::filesystem::path path;
    DroppedKind kind = DroppedKind::Other;
};

// Each window reads its pack in a child of its own and takes a good part of the screen: a handful
// is what one drop sensibly opens, and a season of loose subtitles is better opened as its pack.
inline constexpr int kMostPackWindowsPerDrop = 5;

struct DropPlan {
    std::vector<std::filesystem::path> packs;  // a window each, in the order dropped
    // One video, or one folder, dropped with them: each window names its subtitles for that
    // video, or pairs them with that folder's episodes.
    std::filesystem::path video;
    std::filesystem::path episodes;
    QString message;  // what was not opened and why; empty when everything was
};

DropPlan PlanDrop(const std::vector<DroppedFile>& files);

}  // namespace varneth
