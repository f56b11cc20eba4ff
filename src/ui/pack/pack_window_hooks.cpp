/*
 * Fills the pack window's hooks with real dialogs: a plain-text message box, two file pickers that
 * start in a folder that exists, and the list that sums up a sync. The boxes are window-modal over
 * their owner, so only that pack window waits on them.
 */
#include "ui/pack/pack_window_hooks.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/pack/sync_summary_list.h"

namespace varneth {

namespace {

void ShowOwnedMessage(QWidget* owner, const QString& text) {
    // Like the program's other boxes: one OK button, no icon, the text as plain text.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("字幕包"), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // Window-modal blocks only the owner and its parents, so other pack windows and the main
    // window keep answering while the box is up.
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

// A folder that does not exist gives the home folder as the pickers' starting place.
QString StartFolder(const QString& folder) {
    return QDir(folder).exists() ? folder : QDir::homePath();
}

}  // namespace

PackWindowHooks DefaultPackWindowHooks() {
    PackWindowHooks hooks;
    hooks.showMessage = ShowOwnedMessage;
    hooks.pickVideo = [](QWidget* owner, const QString& folder) {
        return QFileDialog::getOpenFileName(
            owner, QStringLiteral("选择视频文件"), StartFolder(folder),
            QStringLiteral("视频文件 (*.mkv *.mp4 *.avi *.mov *.wmv *.ts *.m2ts *.rmvb *.flv "
                           "*.webm *.mpg *.mpeg);;所有文件 (*)"));
    };
    hooks.pickFolder = [](QWidget* owner, const QString& folder) {
        return QFileDialog::getExistingDirectory(owner, QStringLiteral("选择保存的文件夹"),
                                                 StartFolder(folder));
    };
    hooks.showSyncSummary = [](QWidget* owner, const QString& heading,
                               const std::vector<VideoSyncOutcome>& outcomes) {
        SyncSummaryList list(heading, outcomes, ApplyAnywayInChild(), owner);
        list.setWindowModality(Qt::WindowModal);
        list.exec();
    };
    return hooks;
}

}  // namespace varneth
