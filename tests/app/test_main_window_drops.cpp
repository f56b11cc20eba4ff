// Files dropped on the main window, as a file manager drops them (synthetic drag events,
// offscreen): the hint while they are over it, a pack window for each pack or subtitle, up to a
// handful, a message for everything else; and the user's files on disk as they were after each.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/main_window.h"
#include "app/start_program.h"
#include "ui/common/drop_hint.h"
#include "ui/common/file_drop_target.h"
#include "ui/common/recording_desktop.h"
#include "ui/common/shared_state.h"
#include "ui/common/synthetic_drop.h"
#include "ui/pack/drop_opener.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/pack_window.h"
#include "ui/pack/pack_window_fixture.h"
#include "ui/pack/pack_windows.h"

using namespace varneth;
using namespace varneth::testing;

namespace {

// Parent folders are made first, so nested names such as the deep and video cases can be written.
// If the file cannot be opened, nothing is written but the path is still returned.
QString Write(const QString& folder, const QString& name, const std::string& bytes) {
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

// A missing or unreadable file reads as an empty array, so a comparison against the bytes written
// fails.
QByteArray FileBytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each script holds one dialogue line. ASS and SSA differ in ScriptType, style section and the
// Marked field, so the two formats are told apart by content, not only by extension.
const char* const kAss =
    "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[V4+ Styles]\r\nFormat: Name, Fontname, "
    "Fontsize\r\nStyle: Default,Arial,20\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, "
    "Name, MarginL, MarginR, MarginV, Effect, Text\r\nDialogue: 0,0:00:01.00,0:00:03.00,"
    "Default,,0,0,0,,我们没有多少时间了。\r\n";
const char* const kSsa =
    "[Script Info]\r\nScriptType: v4.00\r\n\r\n[V4 Styles]\r\nFormat: Name, Fontname\r\nStyle: "
    "Default,Arial\r\n\r\n[Events]\r\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, "
    "MarginV, Effect, Text\r\nDialogue: Marked=0,0:00:01.00,0:00:03.00,Default,,0,0,0,,"
    "我们没有多少时间了。\r\n";
const char* const kVtt = "WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n我们没有多少时间了。\n";

}  // namespace

// Every member is rebuilt in init and torn down in cleanup, so no pack window, message or file
// carries over between rows.
class MainWindowDropsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    RecordingDesktop desktop_;
    SharedState state_;
    std::unique_ptr<MainWindow> window_;
    // Collects what the pack windows report through the recorder's hooks; aPackOrASubtitleOpens
    // requires it to stay empty.
    PackWindowRecorder recorder_;
    // Collects the drop opener's own messages in place of showing them.
    QStringList messages_;

    // Drops `paths` on the list and waits until what the drop opens is open.
    void Drop(const QStringList& paths) {
        // The spy is made before the drop, so an opened signal sent during DropFiles is not
        // missed. The 10 s wait covers slow pack reading.
        QSignalSpy opened(&window_->dropOpener(), &DropOpener::opened);
        QWidget* list = window_->findChild<QWidget*>(QStringLiteral("超级列表框1"));
        QVERIFY(DropFiles(list, paths));
        QVERIFY(opened.wait(10000));
    }
    // Waits up to 10 s per open pack window until its listing has finished.
    static void WaitForLists() {
        for (PackWindow* window : OpenPackWindows())
            QTRY_VERIFY_WITH_TIMEOUT(!window->listing(), 10000);
    }
    QStringList Files() const {
        // Only files, hidden ones included, sorted by name, so a leftover temporary file or an
        // overwrite would change the list.
        return QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

  private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        recorder_ = PackWindowRecorder{};
        messages_.clear();
        ProgramSetup setup;
        // The state is prepared before the window, which is built on it.
        PrepareSharedState(state_, setup, desktop_);
        window_ = std::make_unique<MainWindow>(state_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // The hooks are replaced after the window is shown. Then showMessage is overridden on top
        // of the defaults, so messages are recorded rather than shown.
        window_->dropOpener().hooks() = DefaultDropOpenerHooks(recorder_.Hooks());
        window_->dropOpener().hooks().showMessage = [this](const QString& text) {
            messages_ << text;
        };
    }
    void cleanup() {
        // Pack windows go first, then the main window, and the shared state is cleaned up last.
        DeletePackWindows();
        window_.reset();
        CleanUpAtExit(state_);
    }

    // While files are over the window a veil says what letting go does, and the cursor says
    // copy; the window's own controls stay where they are. Text dragged over is not taken.
    void theHintShowsWhileFilesAreOver() {
        const QString pack =
            Write(folder_->path(), "Movie.zip", demo::MakeZip(UploadFiles(), demo::ZipNames::Utf8));
        QMap<QWidget*, QRect> places;  // the design's controls
        // Records the geometry of each direct child before the drag. The hint is one of them, so
        // it is left out of the comparison after it grows to the window's rect.
        for (QWidget* control : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            places[control] = control->geometry();
        auto* hint = window_->findChild<DropHint*>();
        QVERIFY(hint && hint->isHidden());

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(pack)});
        QWidget* edit = window_->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        // The enter offers copy or move; the window must accept it and choose copy.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files,
                              Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);  // over the search box too: a file, not text
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->geometry(), window_->rect());
        QCOMPARE(hint->text(), QStringLiteral("松开鼠标，打开字幕包或字幕"));
        const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!shots.isEmpty())
            window_->grab().save(shots + "/main_window_drop_hint.png");
        for (auto place = places.cbegin(); place != places.cend(); ++place)
            if (place.key() != hint)
                QCOMPARE(place.key()->geometry(), place.value());
        // Leaving is sent to the window itself, not the edit, and that alone hides the hint.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window_.get(), &leave);
        QVERIFY(hint->isHidden());

        QMimeData text;
        text.setText(QStringLiteral("沉默的追踪者"));
        // Text-only data must be refused, leave the hint hidden and open nothing.
        QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                                  Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &textEnter);
        QVERIFY(!textEnter.isAccepted());
        QVERIFY(hint->isHidden());
        QVERIFY(OpenPackWindows().isEmpty());
    }

    // Each kind of pack and subtitle opens its own pack window, as after a download, but for a
    // file of the user's own: not modal, and the file is kept unless the user asks.
    void aPackOrASubtitleOpens_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // entries is how many rows the pack window's list must show once it has finished listing.
        QTest::addColumn<int>("entries");
        const auto b = [](const std::string& s) { return QByteArray::fromStdString(s); };
        QTest::newRow("zip, names in code page 936")
            << "Movie.zip" << b(demo::MakeZip(UploadFiles(), demo::ZipNames::CodePage936)) << 5;
        QTest::newRow("7z") << "Movie.7z" << b(demo::Make7z(UploadFiles())) << 5;
        QTest::newRow("RAR") << "Movie.rar" << b(MakeRar5({{"Movie.srt", Srt("Hello")}})) << 1;
        QTest::newRow("SRT in GB18030")
            << "电影.简体.srt" << b(Encode(Srt(kSimplified), "GB18030")) << 1;
        QTest::newRow("SRT in UTF-16")
            << "Movie.srt" << b("\xFF\xFE" + Encode(Srt(kSimplified), "UTF-16LE")) << 1;
        QTest::newRow("ASS") << "Movie.ass" << b(kAss) << 1;
        QTest::newRow("SSA") << "Movie.ssa" << b(kSsa) << 1;
        QTest::newRow("WebVTT") << "Movie.vtt" << b(kVtt) << 1;
        // Chinese in every part, the path past 300 characters on every system.
        const QString part = QStringLiteral("字幕 ") + QString(97, QChar('p'));
        QTest::newRow("deep, with Chinese names")
            << part + "/" + part + "/" + part + "/字幕包.zip"
            << b(demo::MakeZip(UploadFiles(), demo::ZipNames::Utf8)) << 5;
    }
    void aPackOrASubtitleOpens() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, entries);
        // The file is written, dropped, and finally read back to prove the drop left its bytes
        // untouched.
        const QString path = Write(folder_->path(), name, bytes.toStdString());
        Drop({path});
        const QList<PackWindow*> open = OpenPackWindows();
        QCOMPARE(open.size(), 1);
        PackWindow* window = open.front();
        QCOMPARE(window->windowTitle(), QStringLiteral("字幕包 - ") + QFileInfo(path).fileName());
        QCOMPARE(window->windowModality(), Qt::NonModal);
        // The delete checkbox starts unchecked, so the user's own file is kept unless they tick
        // it.
        QVERIFY(!window->findChild<QCheckBox*>(QStringLiteral("deletePack"))->isChecked());
        WaitForLists();
        QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.messages.join('\n')));
        QCOMPARE(window->entryList()->topLevelItemCount(), entries);
        QVERIFY(!window->entryList()->CheckedIds().empty());
        QCOMPARE(FileBytesOf(path), bytes);
        QVERIFY(messages_.isEmpty());
    }

    // A subtitle converted beside itself gets a name of its own: the user's file stays as it was.
    void aSubtitleWrittenBesideItselfNeverReplacesIt() {
        const std::string gb = Encode(Srt(kSimplified), "GB18030");
        // The source keeps its name. The converted file, written into the same folder, must take
        // the name with " (2)" added, because the plain name already exists.
        const QString path = Write(folder_->path(), "电影.简体.srt", gb);
        Drop({path});
        PackWindow* window = OpenPackWindows().value(0);
        QVERIFY(window);
        WaitForLists();
        // The preview must be idle before the encoding changes, so the UTF-8 choice is not lost to
        // a preview still running.
        QTRY_VERIFY_WITH_TIMEOUT(!window->preview()->busy(), 10000);
        auto* encoding = window->findChild<QComboBox*>(QStringLiteral("targetEncoding"));
        encoding->setCurrentIndex(encoding->findText(QStringLiteral("UTF-8")));
        const QString shots = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!shots.isEmpty())
            window->grab().save(shots + "/pack_window_dropped_subtitle.png");
        QSignalSpy ended(window, &PackWindow::extractionEnded);
        // Return in the entry list starts the extraction; up to 20 s is allowed for it to end.
        QTest::keyClick(window->entryList(), Qt::Key_Return);
        QVERIFY(ended.wait(20000));
        QCOMPARE(Files(), (QStringList{"电影.简体 (2).srt", "电影.简体.srt"}));
        QCOMPARE(FileBytesOf(path), QByteArray::fromStdString(gb));
        QCOMPARE(FileBytesOf(QDir(folder_->path()).filePath("电影.简体 (2).srt")),
                 QByteArray::fromStdString(Srt(kSimplified)));
    }

    // Many at once: a window each up to the handful, and a word naming the rest.
    void severalFilesOpenAWindowEachUpToAHandful() {
        QStringList paths;
        // Files E1 to E7 are written. Only five windows open (E1 to E5), and one message names the
        // two left over, E6 and E7.
        for (int i = 1; i <= 7; ++i)
            paths << Write(folder_->path(), QStringLiteral("Show.E%1.srt").arg(i),
                           Srt("Line " + std::to_string(i)));
        Drop(paths);
        QCOMPARE(OpenPackWindows().size(), 5);
        WaitForLists();
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.front().contains(QStringLiteral("其余 2 个没有打开")) &&
                     messages_.front().contains(QStringLiteral("“Show.E6.srt”、“Show.E7.srt”")),
                 qPrintable(messages_.front()));
        // All seven files are still on disk afterwards.
        QCOMPARE(Files().size(), 7);
    }

    // Anything else is named with what it is, and nothing opens, runs or moves.
    void otherKindsAreSaidAndLeftAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // empty: a folder, or nothing at all
        QTest::addColumn<QString>("said");
        const QByteArray docx = QByteArray::fromStdString(
            demo::MakeZip({{"word/document.xml", "<w:document/>"}}, demo::ZipNames::Utf8));
        QTest::newRow("a document that is a zip inside")
            << "报告.docx" << docx << "“报告.docx”不是字幕包或字幕文件，没有打开。";
        QTest::newRow("a program") << "setup.exe" << QByteArray("MZ\x90\0\3\0\0\0", 8)
                                   << "“setup.exe”不是字幕包或字幕文件，没有打开。";
        QTest::newRow("a PDF") << "a.pdf" << QByteArray("%PDF-1.7\n")
                               << "“a.pdf”不是字幕包或字幕文件，没有打开。";
        QTest::newRow("a video alone")
            << "Movie.mkv" << QByteArray("\x1A\x45\xDF\xA3", 4) << "“Movie.mkv”是视频。";
        QTest::newRow("a folder alone") << "Season 1" << QByteArray() << "“Season 1”是文件夹。";
        QTest::newRow("a file gone before it was read")
            << "gone.zip" << QByteArray() << "“gone.zip”已不存在（被移走或删除了），没有打开。";
    }
    void otherKindsAreSaidAndLeftAlone() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        const QString path = QDir(folder_->path()).filePath(name);
        if (!bytes.isEmpty())
            Write(folder_->path(), name, bytes.toStdString());
        else if (name.startsWith("Season"))
            QDir().mkpath(path);
        Drop({path});
        QVERIFY(OpenPackWindows().isEmpty());
        QCOMPARE(messages_.size(), 1);
        // startsWith lets the message carry more text after the expected part.
        QVERIFY2(messages_.front().startsWith(said), qPrintable(messages_.front()));
        // Only rows that wrote a file have bytes to check again.
        if (!bytes.isEmpty())
            QCOMPARE(FileBytesOf(path), bytes);
    }

    // A pack dropped with its video: the subtitles are named for the video, beside it.
    void aPackWithItsVideoIsNamedForIt() {
        const QString pack =
            Write(folder_->path(), "Movie.zip", demo::MakeZip(UploadFiles(), demo::ZipNames::Utf8));
        // The video sits in a subfolder. The target folder must be that subfolder in native
        // separators, not the pack's folder.
        const QString video = Write(folder_->path(), "影片/The.Film.2019.1080p.mkv", "video");
        Drop({pack, video});
        QVERIFY(messages_.isEmpty());
        PackWindow* window = OpenPackWindows().value(0);
        QVERIFY(window);
        WaitForLists();
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("videoName"))->text(),
                 QStringLiteral("命名为“The.Film.2019.1080p”，保存在视频旁边"));
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("targetFolder"))->text(),
                 QDir::toNativeSeparators(QFileInfo(video).absolutePath()));
    }
};

QTEST_MAIN(MainWindowDropsTest)
#include "test_main_window_drops.moc"
