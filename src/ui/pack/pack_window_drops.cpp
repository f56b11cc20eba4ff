// What the pack window does with files given to it, dropped from the file manager or dropped with
// the pack on the main window: a video names the subtitles for it and puts them beside it, as
// "按视频命名…" does; a folder pairs them with its episodes, as "按剧集匹配…" does. Only the
// system's facts of a name are looked at here (is it a folder, is it named as a video); the video
// itself is read, if ever, by the capped child that syncs to it.
#include <QDir>

#include "pack/episodes/folder_videos.h"
#include "pack/system/files_by_name.h"
#include "ui/pack/pack_options_panel.h"
#include "ui/pack/pack_window.h"

namespace varneth {

void PackWindow::TakeVideo(const QString& video) {
    if (!extracting_)
        options_->ProposeVideo(QDir::cleanPath(video));
}

void PackWindow::TakeEpisodeFolder(const QString& folder) {
    if (!extracting_)
        options_->ProposeEpisodes(QDir::cleanPath(folder));
}

void PackWindow::OnFilesDropped(const QStringList& paths) {
    if (extracting_) {
        ShowMessage(QStringLiteral("正在解压，请在解压结束后再拖入视频或文件夹。"));
        return;
    }
    if (paths.size() == 1) {
        const std::filesystem::path path(paths.front().toStdU16String());
        const pack::native::FileFacts facts = pack::native::LookAtFile(path);
        if (facts.folder) {
            TakeEpisodeFolder(paths.front());
            return;
        }
        if (facts.regular && pack::IsVideoName(pack::DisplayName(path.filename()))) {
            TakeVideo(paths.front());
            return;
        }
        if (!facts.exists) {
            ShowMessage(QStringLiteral("“%1”已不存在（被移走或删除了）。")
                            .arg(QString::fromStdString(pack::DisplayName(path.filename()))));
            return;
        }
    }
    ShowMessage(
        QStringLiteral("请把一个视频拖到这里，字幕按它命名；或把视频所在的文件夹拖到这里，"
                       "按剧集匹配。要打开别的字幕包或字幕，请把它拖到主窗口上。"));
}

}  // namespace varneth
