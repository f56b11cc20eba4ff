// The download dialog's hand-over of what it saved: a pack opens the pack window, a single
// subtitle does not, and the site's error page in a pack's place is refused with the download's
// own message before it is saved, so it never replaces a file that was there.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "pack_window_fixture.h"
#include "ui/download/download_dialog.h"
#include "ui/download/download_messages.h"
#include "ui/download/download_test_support.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_window.h"
#include "ui/pack/pack_windows.h"

using namespace varneth;
using namespace varneth::testing;

class SavedPackTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TrustedServer> site_;
    std::unique_ptr<QTemporaryDir> folder_;
    QStringList messages_;

    DownloadDialogHooks Hooks() {
        DownloadDialogHooks hooks;
        hooks.askSavePath = [this](const QString& name) {
            return QDir(folder_->path()).filePath(name);
        };
        hooks.showMessage = [this](const QString& text) { messages_ << text; };
        return hooks;
    }
    std::string Address(const std::string& target) const { return site_->Address(target); }

  private slots:
    void init() {
        site_ = std::make_unique<TrustedServer>();
        folder_ = std::make_unique<QTemporaryDir>();
        messages_.clear();
    }
    void cleanup() { site_.reset(); }

    void whatFollowsTheSave_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("opensPackWindow");
        QTest::addColumn<bool>("refused");
        const QByteArray zip =
            QByteArray::fromStdString(demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936));
        QTest::newRow("a zip") << "movie.zip" << QByteArray("application/zip") << zip << true
                               << false;
        QTest::newRow("a RAR named as nothing")
            << "download" << QByteArray("application/octet-stream")
            << QByteArray::fromStdString(MakeRar5({{"a.srt", Srt("x")}})) << true << false;
        QTest::newRow("a single subtitle")
            << "movie.srt" << QByteArray("application/x-subrip")
            << QByteArray::fromStdString(Srt("一行字幕")) << false << false;
        QTest::newRow("a web page in a pack's place")
            << "movie.zip" << QByteArray("application/zip")
            << QByteArray(
                   "<!DOCTYPE "
                   "html><html><head><title>登录</title></head><body>请先登录</body></html>")
            << false << true;
    }
    void whatFollowsTheSave() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, opensPackWindow);
        QFETCH(bool, refused);
        const std::string target = "/files/" + name.toStdString();
        site_->server.Route(target,
                            MakeResponse(200, "OK", {{"Content-Type", contentType.toStdString()}},
                                         body.toStdString()));
        QStringList opened;
        DownloadDialogHooks hooks = Hooks();
        hooks.openPackWindow = [&](const QString& path) { opened << path; };

        RunDownloadDialog(Text(Address(target)), hooks);

        const QString saved = QDir(folder_->path()).filePath(name);
        QCOMPARE(opened, opensPackWindow ? QStringList{saved} : QStringList{});
        DownloadResult webPage;
        webPage.end = DownloadEnd::WebPage;
        QCOMPARE(messages_, refused ? QStringList{DownloadFailureMessage(
                                          webPage, QString::fromStdString(Address(target)))}
                                    : QStringList{});
        QCOMPARE(QFileInfo::exists(saved), !refused);
    }

    // The user saves over last week's pack; the link has expired and the site sends its login
    // page as a zip. The old pack must survive.
    void aPageNeverReplacesAnExistingFile() {
        const QString saved = QDir(folder_->path()).filePath("movie.zip");
        const QByteArray old = QByteArray::fromStdString(MakeRar5({{"a.srt", Srt("last week")}}));
        {
            QFile file(saved);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        site_->server.Route("/files/movie.zip",
                            MakeResponse(200, "OK", {{"Content-Type", "application/zip"}},
                                         "<html><body>请先登录</body></html>"));
        QStringList opened;
        DownloadDialogHooks hooks = Hooks();
        hooks.openPackWindow = [&](const QString& path) { opened << path; };

        RunDownloadDialog(Text(Address("/files/movie.zip")), hooks);

        QVERIFY(opened.isEmpty());
        QCOMPARE(messages_.size(), 1);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{"movie.zip"});
    }

    // The program's own hand-over: the real pack window opens on the saved pack at once, saying
    // it is reading, as a window of its own: the download window that asked for it closes (Esc)
    // while the pack is extracted, and the pack window goes on to the end.
    void theRealPackWindowOutlivesTheDownloadWindow() {
        site_->server.Route("/files/movie.zip",
                            MakeResponse(200, "OK", {{"Content-Type", "application/zip"}},
                                         demo::MakeZip(UploadFiles(), demo::ZipNames::Utf8)));
        QDialog downloadWindow;  // stands for the download window: modal to the program
        downloadWindow.setWindowModality(Qt::ApplicationModal);
        QPointer<PackWindow> pack;
        QString firstWords;
        QTimer::singleShot(0, &downloadWindow, [&] {
            DownloadDialogHooks hooks = Hooks();
            hooks.openPackWindow = DefaultDownloadDialogHooks().openPackWindow;
            RunDownloadDialog(Text(Address("/files/movie.zip")), hooks);
            const QList<PackWindow*> open = OpenPackWindows();
            if (open.size() != 1)
                return downloadWindow.reject();
            pack = open.front();
            firstWords = pack->findChild<QLabel*>("listInfo")->text();
            QTRY_VERIFY_WITH_TIMEOUT(!pack->listing(), 10000);
            QTest::keyClick(pack->entryList(), Qt::Key_Return);  // "解压"
            QTest::keyClick(&downloadWindow, Qt::Key_Escape);
        });
        downloadWindow.exec();
        QVERIFY(pack);
        QCOMPARE(firstWords, QStringLiteral("正在读取字幕包…"));
        QCOMPARE(pack->windowTitle(), QStringLiteral("字幕包 - movie.zip"));
        QVERIFY(pack->isVisible());
        QVERIFY(pack->windowHandle()->transientParent() != downloadWindow.windowHandle());
        // The summary's box is the pack window's own; the window closes itself after it.
        QString summary;
        WhenModalAppears<QMessageBox>([&](QMessageBox* box) {
            summary = box->text();
            box->accept();
        });
        QTRY_VERIFY_WITH_TIMEOUT(pack.isNull(), 20000);
        QVERIFY2(summary.startsWith(QStringLiteral("已解压 4 个文件")), qPrintable(summary));
        QCOMPARE(FilesIn(folder_->path()).size(), 5);  // the pack and its four subtitles
        QVERIFY(messages_.isEmpty());
    }
};

QTEST_MAIN(SavedPackTest)
#include "test_saved_pack.moc"
