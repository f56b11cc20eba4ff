// The download's transfer on its own, without the dialog: an endless download stops at the cap
// with its message and leaves nothing behind, and a cancel ends a stalled download at once.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "download_test_support.h"
#include "ui/download/download_messages.h"
#include "ui/download/download_transfer.h"

using varneth::DownloadEnd;
using varneth::DownloadHead;
using varneth::DownloadResult;
using varneth::DownloadTransfer;
using varneth::testing::Fault;
using varneth::testing::MakeResponse;
using varneth::testing::TrustedServer;

namespace {

constexpr std::int64_t kCapBytes = 1 << 20;

// One download whose place, if any, is chosen as soon as its head arrives.
struct Download {
    Download(const std::string& url, const QString& saveAs) {
        DownloadTransfer::Events events;
        events.head = [this, saveAs](const DownloadHead&) {
            headSeen = true;
            if (!saveAs.isEmpty())
                transfer->SaveTo(saveAs);
        };
        events.progress = [](qint64, qint64) {};
        events.finished = [this](const DownloadResult& r) {
            endedAfterCancelMs = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
            result = r;
        };
        transfer = std::make_unique<DownloadTransfer>(QByteArray::fromStdString(url), events);
    }
    void Cancel() {
        sinceCancel.start();
        transfer->Cancel();
    }

    std::unique_ptr<DownloadTransfer> transfer;
    bool headSeen = false;
    std::optional<DownloadResult> result;
    QElapsedTimer sinceCancel;
    qint64 endedAfterCancelMs = -1;
};

QStringList EverythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace

class DownloadTransferTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TrustedServer> site_;
    std::unique_ptr<QTemporaryDir> folder_;

  private slots:
    void init() {
        site_ = std::make_unique<TrustedServer>();
        varneth::platform::TransportSettings settings =
            varneth::platform::CurrentTransportSettings();
        settings.downloadCapBytes = kCapBytes;
        varneth::platform::SetTransportSettings(settings);
        // The spool goes to the temporary folder: this one, so that it can be seen to go.
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        qputenv("TMPDIR", folder_->path().toLocal8Bit());
    }
    void cleanup() {
        qunsetenv("TMPDIR");
        folder_.reset();
        site_.reset();
    }

    void aDownloadPastTheCapStopsAndLeavesNothing_data() {
        QTest::addColumn<bool>("endless");
        QTest::addColumn<bool>("placeChosen");
        QTest::newRow("endless, spooled while no place is chosen") << true << false;
        QTest::newRow("endless, written beside the chosen place") << true << true;
        QTest::newRow("announced past the cap") << false << true;
    }
    void aDownloadPastTheCapStopsAndLeavesNothing() {
        QFETCH(bool, endless);
        QFETCH(bool, placeChosen);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n";
        if (endless) {
            site_->server.RouteFault("/pack.zip", Fault::Endless, head + "\r\n");
        } else {
            // Nothing of the body comes: the announced length alone stops the download.
            site_->server.RouteFault(
                "/pack.zip", Fault::Stall,
                head + "Content-Length: " + std::to_string(kCapBytes + 1) + "\r\n\r\n");
        }
        const QString target = folder_->filePath("pack.zip");
        Download download(site_->Address("/pack.zip"), placeChosen ? target : QString());
        QTRY_VERIFY_WITH_TIMEOUT(download.result.has_value(), 10000);
        QCOMPARE(download.result->end, DownloadEnd::TooLarge);
        QVERIFY(download.result->bytes <= kCapBytes);
        if (!endless)
            QCOMPARE(download.result->bytes, qint64{0});
        QVERIFY(varneth::DownloadFailureMessage(*download.result, {}).contains("太大"));
        download.transfer.reset();
        QCOMPARE(EverythingIn(folder_->path()), QStringList());
    }

    void aCancelEndsAStalledDownloadAtOnce() {
        // The head arrives, then nothing: only the cancel ends it.
        site_->server.RouteFault(
            "/movie.srt", Fault::Stall,
            MakeResponse(200, "OK", {{"Content-Type", "application/octet-stream"}},
                         std::string(100000, 'x')));
        Download download(site_->Address("/movie.srt"), folder_->filePath("movie.srt"));
        // The head has been handed on: the transfer waits for a body that never comes.
        QTRY_VERIFY_WITH_TIMEOUT(download.headSeen, 10000);
        download.Cancel();
        QTRY_VERIFY_WITH_TIMEOUT(download.result.has_value(), 10000);
        QCOMPARE(download.result->end, DownloadEnd::Cancelled);
        QVERIFY2(download.endedAfterCancelMs < 300,
                 qPrintable(QString::number(download.endedAfterCancelMs)));
        download.transfer.reset();
        QCOMPARE(EverythingIn(folder_->path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(DownloadTransferTest)
#include "test_download_transfer.moc"
