/*
 * Classifies dropped files and turns the classified list into a DropPlan. KindOfDroppedFile checks
 * the file system facts first, then sniffs the file's head and decides by the sniffed kind.
 * Zip-based documents are set aside by their name, and a video is recognised only by its name.
 * PlanDrop sorts the paths into buckets, caps the packs, and attaches at most one video or folder
 * to them. It gathers every file it did not open into a single message, with names quoted and
 * joined by Names.
 */
#include "ui/pack/dropped_files.h"

#include <algorithm>

#include <QStringList>

#include "pack/episodes/folder_videos.h"
#include "pack/system/files_by_name.h"
#include "text/ascii.h"
#include "ui/pack/saved_file.h"

namespace varneth {

namespace {

// Documents, e-books and programs that are zips inside: a zip by their bytes, never a pack the
// user means to open for subtitles.
bool IsZipBasedDocument(const std::string& name) {
    // Matched against the end of the lowered name, so "Report.DOCX" counts while ".docx" in the
    // middle of a name does not.
    static constexpr std::string_view kKinds[] = {".docx", ".xlsx", ".pptx", ".odt", ".ods",
                                                  ".odp",  ".epub", ".jar",  ".apk", ".xpi"};
    const std::string lower = text::AsciiLower(name);
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&](std::string_view kind) { return lower.ends_with(kind); });
}

QString NameOf(const std::filesystem::path& path) {
    // The display name is read back as UTF-8 with its explicit length.
    const std::string name = pack::DisplayName(path.filename());
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// "“a.mkv”、“b.mkv”": every name, as the user will look for them.
QString Names(const std::vector<std::filesystem::path>& paths) {
    QStringList names;
    for (const std::filesystem::path& path : paths)
        names << QStringLiteral("“%1”").arg(NameOf(path));
    // Two names give “a.mkv”、“b.mkv”; an empty list gives an empty string.
    return names.join(QStringLiteral("、"));
}

}  // namespace

DroppedKind KindOfDroppedFile(const std::filesystem::path& file) {
    const pack::native::FileFacts facts = pack::native::LookAtFile(file);
    // Missing is checked before the folder and regular-file tests, so a path that vanished after
    // the drop is reported as gone rather than unreadable.
    if (!facts.exists)
        return DroppedKind::Missing;
    if (facts.folder)
        return DroppedKind::Folder;
    if (!facts.regular)
        return DroppedKind::Other;  // a device, a pipe: nothing to read
    const std::optional<pack::Sniffed> sniffed = SniffHeadOf(file);
    // A regular file whose head cannot be read gets its own line in the message.
    if (!sniffed)
        return DroppedKind::Unreadable;
    const std::string name = pack::DisplayName(file.filename());
    // Both tests must hold: a .docx whose bytes are not a zip falls through to the checks below.
    if (sniffed->kind == pack::FileKind::Zip && IsZipBasedDocument(name))
        return DroppedKind::Other;
    if (pack::IsPack(sniffed->kind))
        return DroppedKind::Pack;
    if (sniffed->kind == pack::FileKind::Subtitle)
        return DroppedKind::Subtitle;
    // Only here does the name decide: a file whose bytes say neither pack nor subtitle is a video
    // only when its name says so.
    if (pack::IsVideoName(name))
        return DroppedKind::Video;
    return DroppedKind::Other;
}

DropPlan PlanDrop(const std::vector<DroppedFile>& files) {
    DropPlan plan;
    std::vector<std::filesystem::path> packs, videos, folders, others, missing, unreadable;
    for (const DroppedFile& file : files) {
        switch (file.kind) {
            // Packs and subtitles share one bucket and open alike, a window each.
            case DroppedKind::Pack:
            case DroppedKind::Subtitle:
                packs.push_back(file.path);
                break;
            case DroppedKind::Video:
                videos.push_back(file.path);
                break;
            case DroppedKind::Folder:
                folders.push_back(file.path);
                break;
            case DroppedKind::Missing:
                missing.push_back(file.path);
                break;
            case DroppedKind::Unreadable:
                unreadable.push_back(file.path);
                break;
            case DroppedKind::Other:
                others.push_back(file.path);
                break;
        }
    }
    QStringList said;
    const auto most = static_cast<std::size_t>(kMostPackWindowsPerDrop);
    // Example: seven packs dropped. The first five keep their windows in the order dropped, and
    // the last two are counted and named in the message.
    if (packs.size() > most) {
        const std::vector<std::filesystem::path> rest(packs.begin() + kMostPackWindowsPerDrop,
                                                      packs.end());
        said << QStringLiteral("一次最多打开 %1 个字幕包或字幕，其余 %2 个没有打开：%3")
                    .arg(kMostPackWindowsPerDrop)
                    .arg(static_cast<qsizetype>(rest.size()))
                    .arg(Names(rest));
        packs.resize(most);
    }
    plan.packs = packs;
    // A video or a folder means something only to the subtitles it came with, and only alone.
    if (!packs.empty() && videos.size() + folders.size() == 1) {
        if (!videos.empty())
            plan.video = videos.front();
        else
            plan.episodes = folders.front();
    } else if (!packs.empty() && videos.size() + folders.size() > 1) {
        videos.insert(videos.end(), folders.begin(), folders.end());
        said << QStringLiteral("字幕只能按一个视频命名或与一个文件夹的剧集匹配，没有使用：%1")
                    .arg(Names(videos));
    } else {
        if (!videos.empty())
            said << QStringLiteral(
                        "%1是视频。请先打开字幕包或字幕，再把视频拖到字幕包窗口上，"
                        "字幕就按视频命名。")
                        .arg(Names(videos));
        if (!folders.empty())
            said << QStringLiteral(
                        "%1是文件夹。请先打开字幕包，再把视频所在的文件夹拖到字幕包"
                        "窗口上，按剧集匹配。")
                        .arg(Names(folders));
    }
    if (!others.empty())
        said << QStringLiteral("%1不是字幕包或字幕文件，没有打开。").arg(Names(others));
    if (!missing.empty())
        said << QStringLiteral("%1已不存在（被移走或删除了），没有打开。").arg(Names(missing));
    if (!unreadable.empty())
        said << QStringLiteral("无法读取%1，没有打开。").arg(Names(unreadable));
    // Lines are separated by a blank line. With nothing to say the message stays empty, and Carry
    // then shows no box.
    plan.message = said.join(QStringLiteral("\n\n"));
    return plan;
}

}  // namespace varneth
