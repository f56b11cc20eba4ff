// The download dialog against the loopback site: what is saved, what is offered as the name,
// and that failures and cancels leave nothing behind.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "download_test_support.h"
#include "open_files.h"
#include "text/codepage.h"
#include "trickle_server.h"
#include "ui/download/download_dialog.h"

using varneth::DownloadDialogHooks;
using varneth::RunDownloadDialog;
using varneth::Text;
using varneth::testing::ClosedPort;
using varneth::testing::Fault;
using varneth::testing::MakeResponse;
using varneth::testing::OpenBytesIn;
using varneth::testing::OpenFilesIn;
using varneth::testing::RecordedRequest;
using varneth::testing::TrustedServer;
using varneth::testing::WhenModalAppears;
using varneth::testing::WhenTrue;

namespace {

// Each byte is drawn on its own from 0 to 255, so the body holds zeros, CR and LF. Any change made
// by a save that treats the body as text shows in the digest.
std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    auto* generator = QRandomGenerator::global();
    for (char& c : bytes)
        c = static_cast<char>(generator->bounded(256));
    return bytes;
}

// The saved and served bytes are compared as digests, so a mismatch in a multi-megabyte body fails
// as one short 32-byte value.
QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A file that cannot be opened, including one that does not exist, reads as empty. That matches an
// empty served body, so the empty-file row relies on the FilesIn check to see that the file is
// there.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Octet-stream goes in front of any extra headers, such as a Content-Disposition, so each caller
// only adds what its case needs.
std::string FileResponse(const std::string& body,
                         std::vector<std::pair<std::string, std::string>> headers = {}) {
    headers.insert(headers.begin(), {"Content-Type", "application/octet-stream"});
    return MakeResponse(200, "OK", headers, body);
}

// Records what the dialog asks and says; saves under `folder` with the offered name.
struct Recorder {
    QString folder;
    QString saveAs;  // overrides the offered name when set
    // When set, askSavePath returns an empty string, as a user does who closes the save dialog
    // without choosing.
    bool refuseToChoose = false;
    int chooseAfterMs = 0;  // a user who takes a while: the body arrives meanwhile
    // Called on each showing of the progress dialog, after progressShows has been counted up. A
    // callback compares the count to act on one particular showing.
    std::function<void(QProgressDialog&)> onProgress;

    // Every name askSavePath was offered, in order. The tests expect one entry when the place was
    // asked for, and none when the failure came first.
    QStringList offeredNames;
    QStringList messages;
    int progressShows = 0;

    DownloadDialogHooks Hooks() {
        DownloadDialogHooks hooks;
        // The wait comes before the refusal check, so a refusing user also takes the time. The
        // path is folder plus saveAs, or plus the offered name when saveAs is empty: offered
        // movie.zip gives folder/movie.zip.
        hooks.askSavePath = [this](const QString& name) {
            offeredNames << name;
            if (chooseAfterMs > 0)
                QTest::qWait(chooseAfterMs);
            if (refuseToChoose)
                return QString();
            return QDir(folder).filePath(saveAs.isEmpty() ? name : saveAs);
        };
        hooks.showMessage = [this](const QString& text) { messages << text; };
        hooks.progressShown = [this](QProgressDialog& progress) {
            ++progressShows;
            if (onProgress)
                onProgress(progress);
        };
        return hooks;
    }
};

// Whether this system's file names can hold `name` (Windows' cannot hold "<" or ">").
bool NameFitsInAFolder(const QString& name) {
    // The name is tried by creating the file in a fresh scratch folder, which goes away with its
    // contents. A scratch folder that could not be made counts as not fitting.
    QTemporaryDir scratch;
    QFile probe(QDir(scratch.path()).filePath(name));
    return scratch.isValid() && probe.open(QIODevice::WriteOnly);
}

// Hidden and system entries are listed too, so a side file left with such attributes still shows
// up.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A flag that a server handler waits for; set when the test ends, so that the server's thread
// can end too.
struct ReleasedAtEnd {
    // Held through a shared pointer, so a handler can copy the pointer and keep reading the flag
    // from the server's thread. The struct itself cannot be copied.
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    ReleasedAtEnd() = default;
    ReleasedAtEnd(const ReleasedAtEnd&) = delete;
    ReleasedAtEnd& operator=(const ReleasedAtEnd&) = delete;
    // Runs when the test function returns, also on a failed check's early return, so a handler
    // looping on the flag always ends.
    ~ReleasedAtEnd() { *flag = true; }
};

}  // namespace

// Tests drive RunDownloadDialog in one of two ways. With Recorder hooks, the save dialog and the
// message box are stood in for. Without hooks, the real QFileDialog and QMessageBox open and
// WhenModalAppears closes them.
class DownloadDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function and before each data row. A new server keeps one row's routes
    // and recorded requests out of the next.
    void init() {
        site_ = std::make_unique<TrustedServer>();
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        // Assigned whole, so offeredNames, messages, progressShows and the callbacks all start
        // empty.
        recorder_ = Recorder{};
        recorder_.folder = folder_->path();
        openBeforeCancel_ = -1;
    }
    // The server goes first, and its destructor restores the default transport settings. Then the
    // folder goes, with every file in it.
    void cleanup() {
        site_.reset();
        folder_.reset();
    }

    void savesExactlyTheServedBytes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("knownLength");
        QTest::addColumn<bool>("https");
        QTest::addColumn<int>("chooseAfterMs");
        QTest::newRow("small text file")
            << QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\n") << true << true << 0;
        QTest::newRow("empty file") << QByteArray() << true << true << 0;
        // 6 << 20 is 6 MiB, 6,291,456 bytes.
        QTest::newRow("6 MB of binary, https")
            << QByteArray::fromStdString(RandomBytes(6 << 20)) << true << true << 0;
        QTest::newRow("3 MB over http, no length, ended by close")
            << QByteArray::fromStdString(RandomBytes(3 << 20)) << false << false << 0;
        // The 700 ms spent in askSavePath let the body arrive before the place is known, so the
        // bytes must be kept until then and then end up whole in the chosen file.
        QTest::newRow("2 MB all held aside while the user chooses")
            << QByteArray::fromStdString(RandomBytes(2 << 20)) << true << true << 700;
    }
    void savesExactlyTheServedBytes() {
        QFETCH(QByteArray, body);
        QFETCH(bool, knownLength);
        QFETCH(bool, https);
        QFETCH(int, chooseAfterMs);
        recorder_.chooseAfterMs = chooseAfterMs;
        // The unknown-length response is written by hand with no Content-Length and with
        // Connection: close, so only the server closing the connection marks the end of the body.
        const std::string raw =
            knownLength ? FileResponse(body.toStdString())
                        : "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: "
                          "close\r\n\r\n" +
                              body.toStdString();
        site_->server.Route("/files/movie.zip", raw);

        RunDownloadDialog(Text(site_->Address("/files/movie.zip", https)), recorder_.Hooks());

        QCOMPARE(recorder_.messages, QStringList());
        // With no Content-Disposition, the offered name is the address's last path segment.
        QCOMPARE(recorder_.offeredNames, QStringList{"movie.zip"});
        const QString saved = QDir(folder_->path()).filePath("movie.zip");
        QCOMPARE(Sha256(FileBytes(saved)), Sha256(body));
        // The size is checked besides the digest, so a failure tells a short file apart from
        // changed bytes.
        QCOMPARE(FileBytes(saved).size(), body.size());
        // Only movie.zip may remain: any file used while writing must be gone once the save is
        // done.
        QCOMPARE(FilesIn(folder_->path()), QStringList{"movie.zip"});  // no temporary left
    }

    void replacesAnExistingFileOnlyWhenComplete() {
        const QString target = QDir(folder_->path()).filePath("movie.srt");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old subtitle");
        old.close();
        site_->server.Route("/movie.srt", FileResponse("new subtitle"));

        RunDownloadDialog(Text(site_->Address("/movie.srt")), recorder_.Hooks());

        // Only the end state is checked: the new bytes are in place and there is still just one
        // file in the folder.
        QCOMPARE(FileBytes(target), QByteArray("new subtitle"));
        QCOMPARE(FilesIn(folder_->path()), QStringList{"movie.srt"});
    }

    void offersTheNameTheServerGives_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("contentDisposition");
        QTest::addColumn<QString>("offered");
        // filename*= carries UTF-8 in percent-encoded form, and its decoded name is expected in
        // preference to the plain filename= value.
        QTest::newRow("filename*= in UTF-8 wins over filename=")
            << "/dl?id=7"
            << "attachment; filename=\"fallback.srt\"; "
               "filename*=UTF-8''%E5%AD%97%E5%B9%95.srt"
            << QStringLiteral("字幕.srt");
        // Folder parts and the leading dot are dropped from the server's name, so ../../.bashrc is
        // offered as bashrc and the save stays in the chosen folder.
        QTest::newRow("filename= with folders") << "/dl?id=7"
                                                << "attachment; filename=\"../../.bashrc\""
                                                << "bashrc";
        QTest::newRow("no header: the address's last segment, decoded")
            << "/files/%E7%94%B5%E5%BD%B1%20A.ass"
            << "" << QStringLiteral("电影 A.ass");
        // An address that ends in a slash has no last segment, so the offered name falls back to
        // subtitle.
        QTest::newRow("no name anywhere") << "/files/"
                                          << ""
                                          << "subtitle";
    }
    void offersTheNameTheServerGives() {
        QFETCH(QString, target);
        QFETCH(QString, contentDisposition);
        QFETCH(QString, offered);
        std::vector<std::pair<std::string, std::string>> headers;
        if (!contentDisposition.isEmpty()) {
            headers.push_back({"Content-Disposition", contentDisposition.toStdString()});
        }
        // A real cue: text that is no subtitle, saved under a name that is none, counts as the
        // site's error page and is refused.
        const char* cue = "1\r\n00:00:01,000 --> 00:00:02,000\r\nx\r\n";
        site_->server.Route(target.toStdString(), FileResponse(cue, headers));

        RunDownloadDialog(Text(site_->Address(target.toStdString())), recorder_.Hooks());

        QCOMPARE(recorder_.offeredNames, QStringList{offered});
        // With saveAs empty, Recorder saves under the offered name, so finding the cue in that
        // file checks the name as well as the content.
        QCOMPARE(FileBytes(QDir(folder_->path()).filePath(offered)), QByteArray(cue));
    }

    void offersTheNameOfTheAddressRedirectedTo() {
        // The offered name must come from the address redirected to, decoded to final name.srt,
        // and not from /dl/42.
        site_->server.Route("/dl/42",
                            MakeResponse(302, "Found", {{"Location", "/store/final%20name.srt"}},
                                         "<html>moved</html>"));
        site_->server.Route("/store/final%20name.srt", FileResponse("file body"));

        RunDownloadDialog(Text(site_->Address("/dl/42")), recorder_.Hooks());

        QCOMPARE(recorder_.offeredNames, QStringList{"final name.srt"});
        QCOMPARE(FileBytes(QDir(folder_->path()).filePath("final name.srt")),
                 QByteArray("file body"));
    }

    // The download server may answer with a relative Location: it is resolved against the link
    // that answered, as a browser resolves it.
    void resolvesARelativeAddressAgainstTheLinkThatAnswered_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("answeredBy");  // a path on the loopback site
        QTest::addColumn<QString>("requested");   // what reaches the server
        QTest::addColumn<QString>("offered");
        // A Location that starts with a slash replaces the link's whole path, and the space goes
        // out as %20.
        QTest::newRow("from the root") << "/files/a b.srt"
                                       << "/dl/1"
                                       << "/files/a%20b.srt"
                                       << "a b.srt";
        // A bare name replaces the link's last segment: /dl/sub/1 becomes /dl/sub/b.srt.
        QTest::newRow("beside the link") << "b.srt"
                                         << "/dl/sub/1"
                                         << "/dl/sub/b.srt"
                                         << "b.srt";
        // .. climbs one folder from /dl/sub/ to /dl/. The Chinese name is sent percent-encoded and
        // offered decoded.
        QTest::newRow("a folder up, Chinese name")
            << QStringLiteral("../字幕.srt") << "/dl/sub/1"
            << "/dl/%E5%AD%97%E5%B9%95.srt" << QStringLiteral("字幕.srt");
        // A query alone keeps the link's whole path, and the query plays no part in the offered
        // name.
        QTest::newRow("a query only") << "?id=7"
                                      << "/dl/get.srt"
                                      << "/dl/get.srt?id=7"
                                      << "get.srt";
    }
    void resolvesARelativeAddressAgainstTheLinkThatAnswered() {
        QFETCH(QString, location);
        QFETCH(QString, answeredBy);
        QFETCH(QString, requested);
        QFETCH(QString, offered);
        site_->server.Route(requested.toStdString(), FileResponse("relative body"));

        // The relative address comes first, and the link that answered comes third. The link
        // supplies scheme, host and port.
        RunDownloadDialog(varneth::Local(location.toStdString()), recorder_.Hooks(),
                          Text(site_->Address(answeredBy.toStdString())));

        QCOMPARE(recorder_.messages, QStringList());
        QCOMPARE(recorder_.offeredNames, QStringList{offered});
        QCOMPARE(FileBytes(QDir(folder_->path()).filePath(offered)), QByteArray("relative body"));
        const auto requests = site_->server.Requests();
        // Exactly one request reaches the server: the one the relative address was resolved to.
        QCOMPARE(requests.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(requests[0].target), requested);
        QVERIFY(requests[0].tls);  // the link's scheme
    }

    // The progress label shows the file's name as the characters it holds: markup stays text,
    // and a bidirectional control cannot reorder what follows it.
    void theProgressLabelShowsHostileNamesLiterally_data() {
        QTest::addColumn<QByteArray>("contentDisposition");  // the server's name
        QTest::addColumn<QString>("saveAs");                 // empty: the name offered
        QTest::addColumn<QString>("shown");
        QTest::newRow("bold markup") << QByteArray() << "<b>粗体.srt"
                                     << "<b>粗体.srt";
        QTest::newRow("an image tag") << QByteArray() << "<img src=x onerror=y>.srt"
                                      << "<img src=x onerror=y>.srt";
        // The server's name decodes to the text &lt;b&gt; followed by the Chinese name. It must
        // show as those very characters and not as a <b> tag.
        QTest::newRow("entities from the server")
            << QByteArray("attachment; filename*=UTF-8''%26lt%3Bb%26gt%3B%E7%B2%97%E4%BD%93.srt")
            << ""
            << "&lt;b&gt;粗体.srt";
        // The bidirectional override is replaced by U+FFFD, so the characters after it cannot be
        // shown reversed to disguise the file's type.
        QTest::newRow("a right-to-left override")
            << QByteArray() << QString::fromUtf8("evil\u202Etrs.exe")
            << QString::fromUtf8("evil\uFFFDtrs.exe");
        // The isolate, its closing pop and the right-to-left mark each become a U+FFFD of their
        // own, three in all.
        QTest::newRow("an isolate and a mark")
            << QByteArray() << QString::fromUtf8("\u2067abc\u2069\u200F.srt")
            << QString::fromUtf8("\uFFFDabc\uFFFD\uFFFD.srt");
    }
    void theProgressLabelShowsHostileNamesLiterally() {
        QFETCH(QByteArray, contentDisposition);
        QFETCH(QString, saveAs);
        QFETCH(QString, shown);
        std::vector<std::pair<std::string, std::string>> headers;
        if (!contentDisposition.isEmpty())
            headers.push_back({"Content-Disposition", contentDisposition.toStdString()});
        // The body stalls after the head, so the progress dialog stays up until the test cancels
        // it.
        site_->server.RouteFault("/dl", Fault::Stall,
                                 FileResponse(std::string(4096, 'x'), headers));
        recorder_.saveAs = saveAs;
        // This starts as RichText so that, if no label is found, the PlainText check fails.
        Qt::TextFormat format = Qt::RichText;
        QString text;
        recorder_.onProgress = [&](QProgressDialog& progress) {
            // The second showing comes once the place has been chosen, when the label carries the
            // file's name.
            if (recorder_.progressShows != 2)
                return;
            auto* label = progress.findChild<QLabel*>();
            format = label ? label->textFormat() : Qt::RichText;
            text = label ? label->text() : QString();
            // A screenshot is taken only when VARNETH_SHOTS_DIR is set, and only for the bold
            // markup row.
            const QString out = qEnvironmentVariable("VARNETH_SHOTS_DIR");
            if (!out.isEmpty() && QTest::currentDataTag() == QLatin1String("bold markup"))
                progress.grab().save(out + "/progress_dialog_markup_name.png");
            // The click is posted through a zero-delay timer, so it runs after this callback has
            // returned.
            if (auto* cancel = progress.findChild<QPushButton*>())
                QTimer::singleShot(0, cancel, &QPushButton::click);
        };

        RunDownloadDialog(Text(site_->Address("/dl")), recorder_.Hooks());

        QCOMPARE(format, Qt::PlainText);
        // The name sits between the curly quotes “ and ”, as in “<b>粗体.srt”.
        QVERIFY2(text.contains(QStringLiteral("“%1”").arg(shown)), qPrintable(text));
        // The cancel says nothing. Windows holds no file named with "<" or ">": there the worker
        // may find the chosen name unwritable before the cancel arrives, and says so.
        if (saveAs.isEmpty() || NameFitsInAFolder(saveAs)) {
            QCOMPARE(recorder_.messages, QStringList());
        } else {
            QVERIFY2(recorder_.messages.isEmpty() ||
                         (recorder_.messages.size() == 1 &&
                          recorder_.messages.first().contains(QStringLiteral("无法写入文件"))),
                     qPrintable(recorder_.messages.join('\n')));
        }
    }

    // Each failure names its cause, saves nothing and leaves the file already there untouched.
    void failuresLeaveNoFileAndKeepTheExistingOne_data() {
        QTest::addColumn<QString>("staged");
        // Whether askSavePath is reached before the failure. That is so only for a close during
        // the body and for an unwritable place.
        QTest::addColumn<bool>("asksForPlace");
        QTest::addColumn<QString>("cause");
        QTest::newRow("connection closed mid-body") << "close" << true << "连接中断";
        QTest::newRow("server error status") << "404" << false << "404 Not Found";
        QTest::newRow("a web page instead of the file") << "html" << false << "网页";
        QTest::newRow("certificate not trusted") << "untrusted" << false << "安全连接";
        QTest::newRow("nothing listening") << "refused" << false << "无法连接";
        QTest::newRow("a relative address, no link to resolve it against")
            << "relative" << false << "地址无效";
        QTest::newRow("the place cannot be written") << "disk" << true << "无法写入文件";
        QTest::newRow("not http or https") << "ftp" << false << "地址无效";
        QTest::newRow("endless redirects") << "loop" << false << "跳转的次数太多";
    }
    void failuresLeaveNoFileAndKeepTheExistingOne() {
        QFETCH(QString, staged);
        QFETCH(bool, asksForPlace);
        QFETCH(QString, cause);
        // Each row saves as movie.srt, the name of the file already there, so a failure must leave
        // that file in place.
        recorder_.saveAs = "movie.srt";
        const QString target = QDir(folder_->path()).filePath("movie.srt");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old subtitle");
        old.close();

        std::string address = site_->Address("/movie.srt");
        if (staged == "close") {
            site_->server.RouteFault("/movie.srt", Fault::CloseMidBody,
                                     FileResponse(RandomBytes(512 * 1024)));
        } else if (staged == "404") {
            site_->server.Route("/movie.srt", MakeResponse(404, "Not Found",
                                                           {{"Content-Type", "text/plain"}}, "no"));
        } else if (staged == "html") {
            site_->server.Route(
                "/movie.srt",
                MakeResponse(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}},
                             "<html><body>login first</body></html>"));
        } else if (staged == "untrusted") {
            site_->server.ServeUntrusted(true);
            site_->server.Route("/movie.srt", FileResponse("x"));
        } else if (staged == "refused") {
            // ClosedPort gives a port with nothing listening on it, so the connection is refused.
            address = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/movie.srt";
        } else if (staged == "disk") {
            site_->server.Route("/movie.srt", FileResponse(RandomBytes(300000)));
            // A subfolder that does not exist makes the chosen path unwritable once the body
            // arrives.
            recorder_.saveAs = "no such folder/movie.srt";
        } else if (staged == "relative") {
            // Without a third argument there is no link to resolve against, unlike in the
            // resolving tests above.
            address = "/movie.srt";
        } else if (staged == "loop") {
            // The address redirects to itself, so only a limit on redirects can end the loop.
            site_->server.Route("/movie.srt",
                                MakeResponse(302, "Found", {{"Location", "/movie.srt"}}, ""));
        } else if (staged == "ftp") {
            // Same host and port, but a scheme that is neither http nor https.
            address = "ftp://" + site_->server.hostPort() + "/movie.srt";
        }

        RunDownloadDialog(Text(address), recorder_.Hooks());

        // Only the close and disk rows reach the save dialog; every other failure comes before it.
        QCOMPARE(recorder_.offeredNames.size(), asksForPlace ? 1 : 0);
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY2(recorder_.messages.first().contains(cause),
                 qPrintable(recorder_.messages.first()));
        QVERIFY(recorder_.messages.first().startsWith(QStringLiteral("下载失败")));
        QCOMPARE(FileBytes(target), QByteArray("old subtitle"));
        QCOMPARE(FilesIn(folder_->path()), QStringList{"movie.srt"});
    }

    void cancelLeavesNoFileAndKeepsTheExistingOne_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("in the save dialog") << "choosing";
        QTest::newRow("after the head, before any body") << "head";
        QTest::newRow("halfway through the body") << "halfway";
        QTest::newRow("after the request, before the server answers") << "connecting";
        QTest::newRow("the program ending, halfway") << "exit";
    }
    void cancelLeavesNoFileAndKeepsTheExistingOne() {
        QFETCH(QString, when);
        recorder_.saveAs = "movie.srt";
        const QString target = QDir(folder_->path()).filePath("movie.srt");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old subtitle");
        old.close();
        // Destroyed when this function returns, which is before cleanup() resets the server. That
        // ends the connecting handler's loop, so the server's thread can stop.
        const ReleasedAtEnd answer;
        if (when == "connecting") {
            // A server that takes the request and never answers: only the cancel ends the wait.
            site_->server.Route("/movie.srt", [flag = answer.flag](const RecordedRequest&) {
                // The handler polls every 10 ms instead of blocking, so it sees the flag set by
                // ReleasedAtEnd's destructor.
                while (!*flag)
                    QThread::msleep(10);
                return FileResponse("late");
            });
        } else if (when != "halfway" && when != "exit") {
            // The head arrives, then the body never does: only the cancel ends the transfer.
            site_->server.RouteFault("/movie.srt", Fault::Stall,
                                     FileResponse(std::string(100000, 'x')));
        }
        // Half the body arrives and is written beside the target, then the server goes quiet.
        varneth::testing::TrickleServer trickle(1 << 20, 1 << 19);
        recorder_.refuseToChoose = when == "choosing";
        // exit shares halfway's setup, the trickle server and the wait for half the body. Only the
        // way of cancelling differs.
        const bool halfway = when == "halfway" || when == "exit";
        // Connecting: the progress dialog's first showing; otherwise its second, once the place
        // has been chosen.
        const int pressAtShow = when == "connecting" ? 1 : 2;
        // What has happened when the cancel comes: the request has reached the server, or half
        // the body has been received and moved beside the target.
        const std::function<bool()> readyToCancel = [&]() -> bool {
            if (when == "connecting")
                return !site_->server.Requests().empty();
            // Halfway means one file open in the folder with bytes in it, so the cancel comes in
            // the middle of writing.
            if (halfway)
                return OpenFilesIn(folder_->path()) == 1 && OpenBytesIn(folder_->path()) > 0;
            // For choosing and head, no wait is needed before the cancel.
            return true;
        };
        recorder_.onProgress = [&](QProgressDialog& progress) {
            if (recorder_.progressShows != pressAtShow)
                return;
            auto* cancel = progress.findChild<QPushButton*>();
            QVERIFY(cancel);
            // WhenTrue polls every 10 ms and acts anyway after 5 s, so a transfer that never gets
            // halfway still ends, and the checks below then fail.
            WhenTrue(&progress, readyToCancel, [&, cancel] {
                if (halfway)
                    openBeforeCancel_ = OpenFilesIn(folder_->path());
                if (when == "exit")
                    varneth::platform::CancelAllTransfers();
                else
                    QTest::mouseClick(cancel, Qt::LeftButton);
            });
        };

        QElapsedTimer clock;
        clock.start();
        // Halfway and exit use the trickle server. The other rows use the loopback site set up
        // above.
        const std::string address = when == "halfway" || when == "exit"
                                        ? trickle.Address("/movie.srt")
                                        : site_->Address("/movie.srt");
        RunDownloadDialog(Text(address), recorder_.Hooks());

        QVERIFY(clock.elapsed() < 5000);  // the cancel ended it, not a time-out
        if (when == "connecting")
            QCOMPARE(site_->server.Requests().size(), std::size_t{1});
        if (halfway)
            QCOMPARE(openBeforeCancel_, 1);
        // No file is left open in the folder after the cancel.
        QCOMPARE(OpenFilesIn(folder_->path()), 0);
        QCOMPARE(recorder_.messages, QStringList());  // the user cancelled: nothing to say
        QCOMPARE(FileBytes(target), QByteArray("old subtitle"));
        QCOMPARE(FilesIn(folder_->path()), QStringList{"movie.srt"});
    }

    // The real save dialog and the real message box, each closed by the test as a user would.
    void realSaveDialogWritesTheFile() {
        site_->server.Route("/real.srt", FileResponse("real body"));
        const QString target = QDir(folder_->path()).filePath("chosen.srt");
        QString offered;
        // Registered before RunDownloadDialog, which does not return while the dialog is open. The
        // timer finds the dialog from inside the dialog's own loop.
        WhenModalAppears<QFileDialog>([&](QFileDialog* dialog) {
            // The first selected file is the name the dialog was opened with, whose file part must
            // be real.srt.
            offered = dialog->selectedFiles().value(0);
            // Typed into the name box, as a user does. selectFile() leaves the box alone once it
            // has the focus, which the dialog gives it on its own time.
            auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!nameBox) {
                dialog->reject();  // the checks below fail: nothing was saved
                return;
            }
            nameBox->setText(target);
            QMetaObject::invokeMethod(dialog, "accept");
        });

        // No hooks are passed, so the real save dialog opens.
        RunDownloadDialog(Text(site_->Address("/real.srt")));

        QCOMPARE(QFileInfo(offered).fileName(), QString("real.srt"));
        QCOMPARE(FileBytes(target), QByteArray("real body"));
    }

    void realMessageBoxNamesTheFailure() {
        // The server's reason phrase is its own text: markup in it stays text.
        site_->server.Route("/gone.srt", MakeResponse(410, "Gone <b>for good</b>", {}, ""));
        QString title;
        QString text;
        Qt::TextFormat format = Qt::RichText;
        // This starts as true so that, if no box is found, the no-icon check fails.
        bool hasIcon = true;
        WhenModalAppears<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            hasIcon = box->icon() != QMessageBox::NoIcon;
            // Pressing OK ends the box's loop, so RunDownloadDialog can return.
            box->button(QMessageBox::Ok)->click();
        });

        RunDownloadDialog(Text(site_->Address("/gone.srt")));

        QCOMPARE(title, QStringLiteral("信息："));
        QVERIFY2(text.contains("410 Gone <b>for good</b>"), qPrintable(text));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(!hasIcon);
    }

    // Look at the progress dialog: rendered while a stalled body is on its way.
    void rendersTheProgressDialog() {
        // 4 << 20 is 4 MiB. The stall keeps the transfer and its dialog open until the click.
        site_->server.RouteFault("/big.zip", Fault::Stall, FileResponse(std::string(4 << 20, 'x')));
        recorder_.onProgress = [&](QProgressDialog& progress) {
            if (recorder_.progressShows != 2)
                return;
            // The 300 ms delay lets the dialog paint before it is grabbed. The cancel click after
            // the grab ends the transfer.
            QTimer::singleShot(300, &progress, [&progress] {
                const QString out = qEnvironmentVariable("VARNETH_SHOTS_DIR");
                if (!out.isEmpty())
                    progress.grab().save(out + "/progress_dialog.png");
                QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
            });
        };
        RunDownloadDialog(Text(site_->Address("/big.zip")), recorder_.Hooks());
        // Two showings: one before the place is chosen and one after.
        QCOMPARE(recorder_.progressShows, 2);
        QCOMPARE(recorder_.messages, QStringList());
    }

  private:
    std::unique_ptr<TrustedServer> site_;
    std::unique_ptr<QTemporaryDir> folder_;
    Recorder recorder_;
    // Stays at -1 unless the halfway or exit rows record the count just before cancelling. init()
    // resets it for each row.
    int openBeforeCancel_ = -1;
};

QTEST_MAIN(DownloadDialogTest)
#include "test_download_dialog.moc"
