// The real desktop hand-offs: the browser through xdg-open (a fake one on PATH records what it
// was given) and the message box.
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/dialog_translation.h"
#include "app/qt_desktop.h"
#include "text/codepage.h"

using namespace varneth;

namespace {

// What the message box showed, read while it was on screen.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttonTexts;
    QMessageBox::StandardButton firstButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
};

// Reads the message box once it is on screen and closes it; the test checks what was read
// afterwards. A check that failed inside the timer would return before the box closed and
// leave the test waiting in exec() until ctest's time-out. Without a box within five seconds,
// every dialog still open is closed, so the test goes on and fails.
void ReadAndCloseMessageBox(SeenBox& seen) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, &seen] {
        *waited += 20;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && *waited < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (!box) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
            return;
        }
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttonTexts << button->text();
        if (!box->buttons().isEmpty())
            seen.firstButton = box->standardButton(box->buttons().first());
        seen.parent = box->parentWidget();
        seen.modality = box->windowModality();
        const QString out = qEnvironmentVariable("VARNETH_SHOTS_DIR");
        if (!out.isEmpty())
            box->grab().save(out + "/message_box.png");
        box->done(QMessageBox::Ok);
    });
    timer->start(20);
}

}  // namespace

class QtDesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void addressesBecomeUnicodeUrls_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << "http://127.0.0.1:8080/detail/1.html"
                               << QByteArray("http://127.0.0.1:8080/detail/1.html");
        QTest::newRow("chinese query") << QString::fromUtf8("https://h/search?q=沉默的 追踪者")
                                       << QByteArray(
                                              "https://h/search?q=%E6%B2%89%E9%BB%98%E7%9A%84%20"
                                              "%E8%BF%BD%E8%B8%AA%E8%80%85");
        QTest::newRow("hash and ampersand stay")
            << "http://h/search?q=a&b#c" << QByteArray("http://h/search?q=a&b#c");
    }
    void addressesBecomeUnicodeUrls() {
        QFETCH(QString, address);
        QFETCH(QByteArray, encoded);
        const QUrl url = AddressToUrl(Local(address.toStdString()));
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), encoded);
        QVERIFY(!AddressToUrl(Text()).isValid());
    }

    void browserOpensOnceThroughXdgOpen() {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("the browser hand-off runs under X");
        QTemporaryDir bin;
        const QString log = bin.filePath("opened.log");
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(log).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (bin.path() + ":" + qEnvironmentVariable("PATH")).toUtf8());

        QtDesktop desktop;
        desktop.OpenInBrowser(Text());  // nothing to open
        desktop.OpenInBrowser(Local("http://127.0.0.1:9/search?q=中文"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 5000);
        QTest::qWait(300);  // a second, unwanted start would have written by now
        QFile opened(log);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(opened.readAll(), QByteArray("http://127.0.0.1:9/search?q=%E4%B8%AD%E6%96%87\n"));
    }

    void messageBox_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::newRow("with a title")
            << QString::fromUtf8("链接未找到") << QString::fromUtf8("链接未找到");
        QTest::newRow("without a title") << QString() << QString::fromUtf8("信息：");
    }
    void messageBox() {
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        SeenBox box;
        ReadAndCloseMessageBox(box);
        QtDesktop desktop;
        desktop.ShowMessage(Local("<b>该影片尚无豆瓣链接！</b>"), Local(title.toStdString()));

        QVERIFY(box.seen);
        QCOMPARE(box.title, shownTitle);
        QCOMPARE(box.text, QString::fromUtf8("<b>该影片尚无豆瓣链接！</b>"));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttonTexts.size(), 1);
        QCOMPARE(box.firstButton, QMessageBox::Ok);
        QCOMPARE(box.parent, nullptr);
        QCOMPARE(box.modality, Qt::ApplicationModal);
    }

    // Qt's own buttons speak Chinese once the program has installed Qt's translation.
    void standardButtonsSpeakChinese() {
        const DialogTranslation translation;
        QVERIFY(translation.installed());
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));

        // The program's own message box, as the user sees it.
        SeenBox box;
        ReadAndCloseMessageBox(box);
        QtDesktop().ShowMessage(Local("该影片尚无豆瓣链接！"), Local("链接未找到"));
        QVERIFY(box.seen);
        QCOMPARE(box.buttonTexts, QStringList{QString::fromUtf8("确定")});
    }

    void withoutTheTranslationQtStaysInEnglish() {
        QTemporaryDir empty;
        const DialogTranslation translation(empty.path());
        QVERIFY(!translation.installed());
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));
    }
};

QTEST_MAIN(QtDesktopTest)
#include "test_qt_desktop.moc"
