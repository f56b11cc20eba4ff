// The pure pieces of the download path: the Location header, the address handed to the
// transfer, the file name offered and the failure messages.
#include <QTest>

#include "text/codepage.h"
#include "ui/download/download_dialog.h"
#include "ui/download/download_messages.h"
#include "ui/download/location_header.h"
#include "ui/download/suggested_file_name.h"

using namespace varneth;

// Data-driven Qt test class: each *_data slot builds a table of named rows, and the slot with the
// same name minus _data runs once per row, fetching the columns by name with QFETCH.
class DownloadNamesTest : public QObject {
    Q_OBJECT

  private slots:
    // These rows fix how LocationHeaderValue finds the redirect target. The header name matches in
    // any letter case and only at the start of a header line. The first of several Location lines
    // wins. Spaces and tabs around the value are trimmed, while inner spaces stay. Input with no
    // such line, all blanks or nothing at all gives an empty value.
    void locationHeader_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("redirect") << QByteArray(
                                         "HTTP/1.1 302 Found\r\nLocation: http://f/a.srt\r\n\r\n")
                                  << QByteArray("http://f/a.srt");
        QTest::newRow("small letters")
            << QByteArray("HTTP/1.1 302 Found\r\nlocation: /a.srt\r\n\r\n") << QByteArray("/a.srt");
        // "Content-Location" ends in "Location:", so matching that text anywhere in a line would
        // pick /wrong; the whole header name must match.
        QTest::newRow("Content-Location first is not taken")
            << QByteArray(
                   "HTTP/1.1 302 Found\r\nContent-Location: /wrong\r\nLocation: /right\r\n\r\n")
            << QByteArray("/right");
        QTest::newRow("spaces and tabs around the value")
            << QByteArray("HTTP/1.1 301 Moved\r\nLOCATION:\t  /a b.srt  \r\n\r\n")
            << QByteArray("/a b.srt");
        QTest::newRow("no space after the colon")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation:/x\r\n\r\n") << QByteArray("/x");
        QTest::newRow("first of two")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: /1\r\nLocation: /2\r\n\r\n")
            << QByteArray("/1");
        QTest::newRow("no Location")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n") << QByteArray();
        // A large buffer of spaces with no line break at all must still give an empty result
        // rather than a value.
        QTest::newRow("nothing received (5000 spaces)") << QByteArray(5000, ' ') << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("name inside another header's value")
            << QByteArray("HTTP/1.1 302 Found\r\nX-Note: Location: /no\r\n\r\n") << QByteArray();
    }
    void locationHeader() {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, location);
        // The bytes pass through std::string into Text and back, so the comparison is byte for
        // byte with no code page conversion.
        QCOMPARE(QByteArray::fromStdString(LocationHeaderValue(Text(headers.toStdString())).str()),
                 location);
    }

    // TransferAddress percent-encodes what an address may not carry raw. Legal characters and an
    // existing %20 stay as written. Each non-ASCII character is encoded from its UTF-8 bytes, so
    // the two Chinese characters become six %XX triples.
    void transferAddress_data() {
        QTest::addColumn<QString>("address");  // UTF-8; the program holds it in code page 936
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << "https://f.example/a/b.srt?x=1&y=%20"
                               << QByteArray("https://f.example/a/b.srt?x=1&y=%20");
        QTest::newRow("Chinese as UTF-8")
            << QStringLiteral("http://f/字幕.srt") << QByteArray("http://f/%E5%AD%97%E5%B9%95.srt");
        // The space becomes %20 and the double quote %22, the same as for any other byte an
        // address cannot hold raw.
        QTest::newRow("space and quote")
            << "http://f/a b\".srt" << QByteArray("http://f/a%20b%22.srt");
    }
    void transferAddress() {
        QFETCH(QString, address);
        QFETCH(QByteArray, encoded);
        QCOMPARE(TransferAddress(Local(address.toStdString())), encoded);
    }

    // FileNameFromContentDisposition parses the parameter list. Parameter names match in any case,
    // and spaces around ; and = are allowed. A quoted value may hold ; and backslash-escaped
    // quotes. filename* is taken over filename whatever their order, unless its bytes fail to
    // decode in the charset it names.
    void contentDisposition_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"a b.srt\"") << "a b.srt";
        QTest::newRow("token") << QByteArray("attachment; filename=a.srt") << "a.srt";
        QTest::newRow("name case, spaces")
            << QByteArray("attachment ;  FileName = \"a.srt\"") << "a.srt";
        QTest::newRow("semicolon and escaped quote inside quotes")
            << QByteArray("attachment; filename=\"a;\\\"b.srt\"") << "a;\"b.srt";
        QTest::newRow("filename* first even when it comes later")
            << QByteArray("attachment; filename=\"plain.srt\"; filename*=UTF-8''%E4%B8%AD.srt")
            << QStringLiteral("中.srt");
        QTest::newRow("filename* in GBK")
            << QByteArray("attachment; filename*=GBK''%D6%D0%CE%C4.srt")
            << QStringLiteral("中文.srt");
        QTest::newRow("filename* invalid UTF-8 falls back")
            << QByteArray("attachment; filename*=UTF-8''%FF%FE.srt; filename=ok.srt") << "ok.srt";
        // Raw non-ASCII bytes in filename= are accepted both as UTF-8 here and as code page 936 in
        // the next row.
        QTest::newRow("raw UTF-8 in filename=")
            << QByteArray("attachment; filename=\"\xE4\xB8\xAD.srt\"") << QStringLiteral("中.srt");
        QTest::newRow("raw code page 936 in filename=")
            << QByteArray("attachment; filename=\"\xD6\xD0\xCE\xC4.srt\"")
            << QStringLiteral("中文.srt");
        // Percent-decoding in filename= is not applied to every value: here %E4%B8%AD becomes one
        // character, while the next row keeps %25 exactly as written.
        QTest::newRow("percent-encoded UTF-8 in filename=")
            << QByteArray("attachment; filename=%E4%B8%AD.srt") << QStringLiteral("中.srt");
        QTest::newRow("percent sign that is no encoding")
            << QByteArray("attachment; filename=\"100%25 done.srt\"") << "100%25 done.srt";
        // Without a filename parameter, or with no header at all, the result is an empty string,
        // not a made-up name.
        QTest::newRow("no name") << QByteArray("inline") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void contentDisposition() {
        QFETCH(QByteArray, value);
        QFETCH(QString, name);
        QCOMPARE(FileNameFromContentDisposition(value), name);
    }

    // FileNameFromAddress takes the text after the last slash of the path. Query and fragment are
    // cut off before the split, so the slash in ?x=/y.exe cannot make y.exe the name. An address
    // ending in a slash, or a bare host, gives an empty name.
    void addressName_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("last segment") << QByteArray("https://h/a/b/c.zip") << "c.zip";
        QTest::newRow("query and fragment dropped")
            << QByteArray("http://h/a.srt?x=/y.exe#z") << "a.srt";
        QTest::newRow("percent-decoded UTF-8")
            << QByteArray("http://h/%E4%B8%AD%20a.srt") << QStringLiteral("中 a.srt");
        QTest::newRow("percent-decoded code page 936")
            << QByteArray("http://h/%D6%D0.srt") << QStringLiteral("中.srt");
        // Percent-decoding comes after the split, so %2F yields a name that holds a slash;
        // SafeFileName's folder rule would then reduce it to b.srt.
        QTest::newRow("encoded slash stays one name")
            << QByteArray("http://h/a%2Fb.srt") << "a/b.srt";
        QTest::newRow("trailing slash") << QByteArray("http://h/dir/") << "";
        QTest::newRow("host alone") << QByteArray("http://h") << "";
    }
    void addressName() {
        QFETCH(QByteArray, address);
        QFETCH(QString, name);
        QCOMPARE(FileNameFromAddress(address), name);
    }

    // Per these rows, SafeFileName does the following. It keeps only the part after the last / or
    // \. It strips leading dots and trailing dots and spaces. It removes control characters and
    // direction overrides. It turns each of < > : " | ? * into an underscore. It prefixes device
    // names with an underscore. When nothing is left, it falls back to "subtitle".
    void safeFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "movie.srt"
                               << "movie.srt";
        QTest::newRow("folders dropped") << "../../etc/passwd"
                                         << "passwd";
        QTest::newRow("windows folders dropped") << "C:\\Users\\x\\a.srt"
                                                 << "a.srt";
        // ".." is nothing but dots, so stripping leaves an empty name and the fallback is used, as
        // for "" and "///".
        QTest::newRow("dot-dot alone") << ".."
                                       << "subtitle";
        QTest::newRow("leading dots: not hidden") << "...profile"
                                                  << "profile";
        QTest::newRow("trailing dots and spaces") << "a.srt. . "
                                                  << "a.srt";
        QTest::newRow("control characters removed") << QString("a\x01\nb\x7F.srt") << "ab.srt";
        // U+202E reverses the display order of what follows, so this name would look like
        // "aexe.srt"; removing it shows the real extension.
        QTest::newRow("bidirectional override removed")
            << QString::fromUtf8("a\xE2\x80\xAEtrs.exe") << "atrs.exe";
        QTest::newRow("characters Windows forbids") << "a<b>c:d\"e|f?g*h.srt"
                                                    << "a_b_c_d_e_f_g_h.srt";
        // Device names match in any case and with an extension attached; the underscore prefix
        // turns them into ordinary names.
        QTest::newRow("device name") << "con.srt"
                                     << "_con.srt";
        // The rule extraction follows, so that a saved name is never renamed on the way on.
        QTest::newRow("console device") << "CONOUT$.srt"
                                        << "_CONOUT$.srt";
        // Port number 0 and superscript digits also count as device names, per this row and the
        // next.
        QTest::newRow("port 0") << "com0.ass"
                                << "_com0.ass";
        QTest::newRow("superscript port")
            << QString::fromUtf8("LPT\xC2\xB9.srt") << QString::fromUtf8("_LPT\xC2\xB9.srt");
        QTest::newRow("empty") << ""
                               << "subtitle";
        QTest::newRow("only slashes") << "///"
                                      << "subtitle";
        QTest::newRow("Chinese kept")
            << QStringLiteral("字幕 第1集.ass") << QStringLiteral("字幕 第1集.ass");
    }
    void safeFileName() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(SafeFileName(name), safe);
    }

    // The limit is counted in UTF-8 bytes, not characters. The cut keeps ".srt" and drops whole
    // 3-byte characters, so the stem holds (kMaxFileNameBytes - 4) / 3 of them and the total ends
    // at most 2 bytes under the limit.
    void longNamesKeepTheirExtension() {
        const QString chinese = QString(150, QChar(0x5B57)) + ".srt";  // 3 bytes each in UTF-8
        const QString cut = SafeFileName(chinese);
        QVERIFY(cut.toUtf8().size() <= kMaxFileNameBytes);
        QVERIFY(cut.toUtf8().size() > kMaxFileNameBytes - 3);
        QVERIFY(cut.endsWith(".srt"));
        QCOMPARE(cut.count(QChar(0x5B57)), (kMaxFileNameBytes - 4) / 3);

        // Each emoji is 4 UTF-8 bytes and two UTF-16 units, so a cut by bytes must stop between
        // surrogate pairs.
        const QString emoji =
            QString("x").repeated(10) + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100);
        const QString cutEmoji = SafeFileName(emoji);
        QVERIFY(cutEmoji.toUtf8().size() <= kMaxFileNameBytes);
        QVERIFY(!cutEmoji.back().isHighSurrogate());  // no character split in half

        // Here the extension alone is longer than the limit, so it cannot be kept whole; only the
        // byte limit is checked.
        const QString longExtension = "a." + QString(300, 'e');
        QVERIFY(SafeFileName(longExtension).toUtf8().size() <= kMaxFileNameBytes);
    }

    // SuggestedFileName takes the Content-Disposition value and then two addresses. The
    // disposition name wins, then the second argument's last segment, then the third's, and
    // finally "subtitle". A disposition name that becomes empty once made safe, such as "..",
    // counts as missing.
    void suggestedNamePrefersTheServer() {
        QCOMPARE(
            SuggestedFileName("attachment; filename=\"x.srt\"", "http://h/y.srt", "http://h/z"),
            QString("x.srt"));
        QCOMPARE(SuggestedFileName("", "http://h/y.srt", "http://h/z.srt"), QString("y.srt"));
        QCOMPARE(SuggestedFileName("attachment; filename=\"..\"", "", "http://h/z.srt"),
                 QString("z.srt"));
        QCOMPARE(SuggestedFileName("", "", ""), QString("subtitle"));
    }

    // The message keeps the status code and reason but drops the protocol prefix. For DiskFailed
    // it names the path. It is empty for Saved and Cancelled.
    void failureMessagesNameTheirCause() {
        DownloadResult result;
        result.end = DownloadEnd::ServerStatus;
        result.statusLine = "HTTP/1.1 503 Service Unavailable";
        QVERIFY(DownloadFailureMessage(result, {}).contains("503 Service Unavailable"));
        QVERIFY(!DownloadFailureMessage(result, {}).contains("HTTP/1.1"));
        result.end = DownloadEnd::DiskFailed;
        result.path = "/full/disk.srt";
        QVERIFY(DownloadFailureMessage(result, {}).contains("/full/disk.srt"));
        result.end = DownloadEnd::Saved;
        QVERIFY(DownloadFailureMessage(result, {}).isEmpty());
        result.end = DownloadEnd::Cancelled;
        QVERIFY(DownloadFailureMessage(result, {}).isEmpty());
    }
};

// QTEST_MAIN supplies main(), which runs each private slot in turn, feeding every data-driven test
// from its _data table.
QTEST_MAIN(DownloadNamesTest)
#include "test_download_names.moc"
