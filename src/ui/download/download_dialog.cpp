#include "ui/download/download_dialog.h"

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QUrl>

#include "text/codepage.h"
#include "ui/download/download_messages.h"
#include "ui/download/download_transfer.h"
#include "ui/download/literal_text.h"
#include "ui/download/suggested_file_name.h"
#include "ui/pack/pack_windows.h"
#include "ui/pack/saved_file.h"

namespace varneth {

namespace {

QString SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

// The folder of the last save in this run, offered again by the next save dialog.
QString& LastSaveFolder() {
    static QString folder;
    return folder;
}

QString AskSavePathWithFileDialog(const QString& suggestedName) {
    QString folder = LastSaveFolder();
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();

    QFileDialog dialog(nullptr, QStringLiteral("保存字幕文件"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    LastSaveFolder() = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace

QByteArray TransferAddress(const Text& address) {
    // Every printable ASCII byte but the quote and the angle brackets stays as it is; spaces,
    // control bytes and every byte outside ASCII are encoded. "%" stays too (an address may be
    // partly encoded already), but Qt always encodes it, so the pieces between are encoded alone.
    static const QByteArray kKept = [] {
        QByteArray kept;
        for (char c = 0x21; c < 0x7F; ++c) {
            if (c != '"' && c != '<' && c != '>')
                kept += c;
        }
        return kept;
    }();
    QByteArrayList pieces = QByteArray::fromStdString(LocalToUtf8(address)).split('%');
    for (QByteArray& piece : pieces)
        piece = piece.toPercentEncoding(kKept);
    return pieces.join('%');
}

QByteArray TransferAddress(const Text& address, const Text& answeredBy) {
    const QByteArray encoded = TransferAddress(address);
    const QUrl reference = QUrl::fromEncoded(encoded);
    if (encoded.isEmpty() || answeredBy.empty() || !reference.isValid() || !reference.isRelative())
        return encoded;
    const QUrl base = QUrl::fromEncoded(TransferAddress(answeredBy));
    if (!base.isValid() || base.isRelative())
        return encoded;
    return base.resolved(reference).toEncoded();
}

void ShowProgramMessage(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

DownloadDialogHooks DefaultDownloadDialogHooks() {
    DownloadDialogHooks hooks;
    hooks.askSavePath = AskSavePathWithFileDialog;
    hooks.showMessage = [](const QString& text) {
        ShowProgramMessage(text, QStringLiteral("信息："));
    };
    hooks.openPackWindow = [](const QString& packPath) {
        OpenPackWindow(packPath, PackWindowOrigin::Download);
    };
    return hooks;
}

void RunDownloadDialog(const Text& address, const Text& answeredBy) {
    RunDownloadDialog(address, DefaultDownloadDialogHooks(), answeredBy);
}

void RunDownloadDialog(const Text& address, const DownloadDialogHooks& hooks,
                       const Text& answeredBy) {
    const QByteArray url = TransferAddress(address, answeredBy);

    QProgressDialog progress;  // no owner, like every window the download window opens
    // The label shows the server's file name: plain text, never markup.
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    progress.setLabel(label);  // the dialog takes it over
    progress.setWindowTitle(QStringLiteral("下载字幕"));
    progress.setLabelText(QStringLiteral("正在连接下载服务器……"));
    progress.setCancelButtonText(QStringLiteral("取消"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(360);
    progress.setRange(0, 0);  // busy until the size is known

    QEventLoop loop;
    std::optional<DownloadResult> result;
    bool cancelRequested = false;
    bool placeChosen = false;  // progress shows only then: setValue() would show the dialog
    QString fileName;
    std::unique_ptr<DownloadTransfer> transfer;

    const auto showProgress = [&] {
        progress.show();
        if (hooks.progressShown)
            hooks.progressShown(progress);
    };

    DownloadTransfer::Events events;
    // The name to offer comes from the response's head, so the save dialog opens once the head
    // has arrived; meanwhile the body is already being received and held aside.
    events.head = [&](const DownloadHead& head) {
        if (cancelRequested || result)
            return;
        fileName = SuggestedFileName(head.contentDisposition, head.finalAddress, url);
        progress.hide();
        const QString path = hooks.askSavePath ? hooks.askSavePath(fileName) : QString();
        if (result)
            return;  // the transfer failed meanwhile; its message follows
        if (path.isEmpty()) {
            cancelRequested = true;
            transfer->Cancel();
            return;
        }
        fileName = QFileInfo(path).fileName();
        placeChosen = true;
        transfer->SaveTo(path);
        progress.setLabelText(QStringLiteral("正在下载“%1”……").arg(LiteralText(fileName)));
        showProgress();
    };
    events.progress = [&](qint64 received, qint64 total) {
        if (cancelRequested || result || !placeChosen)
            return;
        const QString name = QStringLiteral("“%1”").arg(LiteralText(fileName));
        if (total > 0) {
            progress.setRange(0, 100);
            progress.setValue(static_cast<int>(qMin<qint64>(100, received * 100 / total)));
            progress.setLabelText(QStringLiteral("正在下载%1……\n已下载 %2，共 %3")
                                      .arg(name, SizeText(received), SizeText(total)));
        } else {
            progress.setLabelText(
                QStringLiteral("正在下载%1……\n已下载 %2").arg(name, SizeText(received)));
        }
    };
    events.finished = [&](const DownloadResult& finished) {
        result = finished;
        loop.quit();
    };

    QObject::connect(&progress, &QProgressDialog::canceled, [&] {
        if (cancelRequested || result)
            return;
        cancelRequested = true;
        progress.setLabelText(QStringLiteral("正在取消……"));
        transfer->Cancel();
    });

    transfer = std::make_unique<DownloadTransfer>(url, std::move(events));
    showProgress();
    loop.exec();
    transfer.reset();  // cancels what still runs (the program quitting) and waits for it
    if (!result)
        return;

    // The transfer has already refused the site's error page in a file's place, before it could
    // replace anything. A pack goes on to the pack window.
    const SavedFileKind saved = result->end == DownloadEnd::Saved && hooks.openPackWindow
                                    ? SniffSavedFile(result->path)
                                    : SavedFileKind::Other;
    // The user learns at once what comes next: a slow system (wine) takes seconds to bring up the
    // pack window, and the progress stays until it is there.
    if (saved == SavedFileKind::Pack) {
        progress.setRange(0, 0);
        progress.setCancelButton(nullptr);
        progress.setLabelText(QStringLiteral("正在读取字幕包…"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    progress.hide();
    const QString message =
        DownloadFailureMessage(*result, QString::fromStdString(LocalToUtf8(address)));
    if (!message.isEmpty() && hooks.showMessage)
        hooks.showMessage(message);
    if (saved == SavedFileKind::Pack)
        hooks.openPackWindow(result->path);
}

}  // namespace varneth
