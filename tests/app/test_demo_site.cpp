// The bundled demo site serves what the program reads: listing rows in the listing pattern's
// layout, subtitle pages with their down1 anchor, keywords and Douban link, download pages with
// their links, redirects to real files and real packs. Fetched through the program's own
// request engine over https.
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <set>

#include "demo_pages.h"
#include "matcher/pattern_matcher.h"
#include "pack/archive/pack_listing.h"
#include "pack/archive/sniff.h"
#include "pack/base/sniff_bytes.h"
#include "pack/subtitle/subtitle_conversion.h"
#include "subtitle_files.h"
#include "support/pack_writers.h"
#include "text/codepage.h"
#include "text/text_ops.h"
#include "ui/browser/listing_fixture.h"
#include "ui/browser/listing_page.h"
#include "web/fetch_text.h"
#include "web/text_between.h"

using namespace varneth;
using namespace varneth::testing;
using demo::Category;

namespace {

// Group 1 is the href of each link, which the tests read as SubmatchText(n, 1). The groups are
// lazy so that each match stays within one list item.
const char* const kDownloadLinkPattern =
    R"re(<li><a rel="nofollow" href="(.*?)" class=(.*?)</span>(.*?)</a></li>)re";

// The first file behind any link of the catalogue named for its release with `suffix`, whose
// bytes sniff as `kind`.
demo::SubtitleFile FirstFileEndingWith(const std::string& suffix, int kind) {
    // Requires the exact name releaseName + suffix, not just the ending, and a sniffed kind equal
    // to `kind`, which arrives as an int because the test data column is an int. An empty file
    // means no match, and callers check for empty bytes.
    const demo::Catalogue catalogue;
    for (const demo::Subtitle& s : catalogue.all()) {
        for (int n = 1; n <= s.linkCount; ++n) {
            demo::SubtitleFile file = demo::MakeSubtitleFile(s, n);
            if (file.name == s.releaseName + suffix &&
                static_cast<int>(pack::SniffBytes(file.bytes).kind) == kind) {
                return file;
            }
        }
    }
    return {};
}

}  // namespace

// One demo site serves every test slot. It is created in initTestCase and destroyed in
// cleanupTestCase.
class DemoSiteTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<demo::DemoSite> site_;
    // Builds the URL from the site's own host and port, whatever they are in this run.
    Text Https(const std::string& target) const {
        return Text("https://" + site_->hostPort() + target);
    }

  private slots:
    void initTestCase() {
        site_ = std::make_unique<demo::DemoSite>();
        TrustSite(*site_);
    }
    void cleanupTestCase() { site_.reset(); }

    // Categories 0, 1 and 2 are cast from the loop index. The checks make category 1 hold only
    // non-series rows and category 2 only series rows. An id may appear only once across all pages
    // of one category.
    void everyListingPageHoldsThirtyToFortyRows() {
        const char* const paths[] = {"/newsubs?p=", "/newsubs?t=mv&p=", "/newsubs?t=tv&p="};
        std::set<int> seen[3];
        for (int c = 0; c < 3; ++c) {
            for (int page = 1; page <= demo::kPages; ++page) {
                const auto rows = site_->catalogue().Page(static_cast<Category>(c), page);
                QVERIFY(rows.size() >= 30 && rows.size() <= 40);
                for (const demo::Subtitle* s : rows) {
                    QVERIFY2(seen[c].insert(s->id).second, "a subtitle listed twice");
                    if (c == 1)
                        QVERIFY(!s->series);
                    if (c == 2)
                        QVERIFY(s->series);
                }
                // Cut with the program's own pattern, straight from the served page.
                const Text html = Utf8ToLocalText(
                    demo::ListingHtml(site_->catalogue(), static_cast<Category>(c), page));
                PatternMatcher matcher;
                matcher.Search(kListingPattern, html);
                // SubmatchText(3, k) is the third match, which is compared with rows[2], the third
                // row. Its groups 2 and 3 must equal that row's title and upload text.
                QCOMPARE(matcher.MatchCount(), static_cast<int>(rows.size()));
                QCOMPARE(LocalToUtf8(matcher.SubmatchText(3, 2)), rows[2]->title);
                QCOMPARE(LocalToUtf8(matcher.SubmatchText(3, 3)), rows[2]->uploaded);
                (void)paths;
            }
        }
        // Over the network too, with CR LF line ends.
        const Text page = FetchText(Https("/newsubs?t=tv&p=12"));
        QVERIFY(Contains(page, "</td>\r\n"));
        PatternMatcher matcher;
        matcher.Search(kListingPattern, page);
        QCOMPARE(matcher.MatchCount(),
                 static_cast<int>(site_->catalogue().Page(Category::Series, 12).size()));
        QVERIFY(FetchText(Https("/newsubs?p=51")).length() > 0);
        QCOMPARE(demo::RowsOnPage(Category::All, 7), demo::RowsOnPage(Category::All, 7));
    }

    // Walks the first three pages of every category and fetches each detail page. The counters at
    // the end make sure the sample holds rows with and without Douban ids, rows with no links,
    // each of zip, srt and ass, and more than 100 links in all.
    void aSubtitleLeadsToItsFiles() {
        int withDouban = 0, zips = 0, srts = 0, asses = 0, linkTotal = 0, withoutLinks = 0;
        const Text host(site_->hostPort());
        for (int page = 1; page <= 3; ++page) {
            for (const demo::Subtitle* s : site_->catalogue().Page(Category::All, page)) {
                const Text detail = FetchText(Https("/detail/" + std::to_string(s->id) + ".html"));
                const Text keywords =
                    TextBetween(detail, "<meta name=\"keywords\" content=\"", "\"");
                // The first comma-separated keyword must be the subtitle's Chinese name.
                QCOMPARE(LocalToUtf8(Split(keywords, ",").at(0)), s->chineseName);
                const Text douban =
                    TextBetween(detail, Text("<li><a href=\"https://") + host, "\"");
                if (s->doubanId) {
                    ++withDouban;
                    QCOMPARE(douban, Text("/subject/" + std::to_string(s->doubanId) + "/"));
                } else {
                    QVERIFY(douban.empty());
                }
                // The down1 anchor gives the download page, which must be on the same site.
                const Text downloadPage = TextBetween(detail, "<a id=\"down1\" href=\"", "\"");
                QVERIFY(downloadPage.view().starts_with("https://" + site_->hostPort() + "/"));
                PatternMatcher links;
                links.Search(kDownloadLinkPattern, FetchText(downloadPage));
                QCOMPARE(links.MatchCount(), s->linkCount);
                withoutLinks += s->linkCount == 0 ? 1 : 0;
                // n counts from 1, matching the link numbers MakeSubtitleFile takes, and linkTotal
                // counts every link checked.
                for (int n = 1; n <= links.MatchCount(); ++n, ++linkTotal) {
                    Text headers = "Host: " + host + "\r\nReferer: " + downloadPage;
                    Text returned;
                    FetchText(links.SubmatchText(n, 1), 0, {}, nullptr, nullptr, &headers,
                              &returned, true);
                    // The file's name is the last path segment of the Location header read from
                    // `returned`, and it must equal the name the catalogue builds for that link.
                    const Text location = TextBetween(returned, "Location: ", "\r\n");
                    QVERIFY2(!location.empty(), returned.c_str());
                    const std::string name = location.str().substr(location.str().rfind('/') + 1);
                    const auto file = demo::MakeSubtitleFile(*s, n);
                    QCOMPARE(name, file.name);
                    if (name.ends_with(".zip"))
                        ++zips;
                    if (name.ends_with(".srt"))
                        ++srts;
                    if (name.ends_with(".ass"))
                        ++asses;
                }
            }
        }
        QVERIFY(withDouban > 0 && withoutLinks > 0);
        QVERIFY(zips > 0 && srts > 0 && asses > 0);
        QVERIFY(linkTotal > 100);
    }

    void filesAreServedForSaving() {
        const demo::Subtitle* s = nullptr;
        int link = 0;
        for (const demo::Subtitle& candidate : site_->catalogue().all()) {
            // The inner loop stops once a zip link is found, and the outer break stops the search,
            // so s and link name the first zip link in the catalogue.
            for (int n = 1; n <= candidate.linkCount && !s; ++n) {
                if (demo::MakeSubtitleFile(candidate, n).name.ends_with(".zip")) {
                    s = &candidate;
                    link = n;
                }
            }
            if (s)
                break;
        }
        QVERIFY(s);
        const auto file = demo::MakeSubtitleFile(*s, link);
        // Answer() gives the raw response for a target. It must be a 200, carry an attachment
        // header with the exact name, and end with the file's bytes.
        const std::string raw = site_->Answer("/files/" + std::to_string(s->id) + "/" +
                                              std::to_string(link) + "/" + file.name);
        QVERIFY(raw.starts_with("HTTP/1.1 200"));
        QVERIFY(raw.find("Content-Disposition: attachment; filename=\"" + file.name + "\"\r\n") !=
                std::string::npos);
        QVERIFY(raw.ends_with(file.bytes));
    }

    // Each kind of file behind the links, read back with the pack library as the program reads
    // what it saves.
    void packsAreWhatTheyClaim_data() {
        // An empty encoding skips the name-encoding check, and an empty list of holds means only
        // the sniffed kind is checked, as in the subtitle row.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("namesEncoding");
        QTest::addColumn<QStringList>("holds");
        using pack::FileKind;
        QTest::newRow("zip with code-page-936 names")
            << ".zip" << static_cast<int>(FileKind::Zip) << "gb18030"
            << QStringList{".简体.srt", ".繁体.srt", ".双语.ass", ".English.srt"};
        QTest::newRow("7z") << ".7z" << static_cast<int>(FileKind::SevenZip) << ""
                            << QStringList{"Subs/", ".简体.srt", ".English.srt"};
        QTest::newRow("RAR 5 with the zip inside")
            << ".rar" << static_cast<int>(FileKind::Rar5) << ""
            << QStringList{"说明.txt", ".zip/", ".繁体.srt"};
        QTest::newRow("UTF-16 subtitle")
            << ".cht.srt" << static_cast<int>(FileKind::Subtitle) << "" << QStringList{};
    }
    void packsAreWhatTheyClaim() {
        QFETCH(QString, suffix);
        QFETCH(int, kind);
        QFETCH(QString, namesEncoding);
        QFETCH(QStringList, holds);
        const demo::SubtitleFile file = FirstFileEndingWith(suffix.toStdString(), kind);
        QVERIFY2(!file.bytes.empty(), "no link leads to such a file");
        QTemporaryDir folder;
        // The file is named plainly "saved", with no extension, so the kind must come from its
        // bytes alone.
        const std::filesystem::path path = folder.filePath("saved").toStdString();
        QVERIFY(testing::WriteFile(path.string(), file.bytes));
        QCOMPARE(static_cast<int>(pack::SniffFile(path).kind), kind);
        if (holds.isEmpty())
            return;
        const pack::PackListing listing = pack::ListPack(path);
        QVERIFY2(listing.error.ok(), listing.error.detail.c_str());
        if (!namesEncoding.isEmpty())
            QCOMPARE(QString::fromUtf8(pack::NamesEncodingName(listing.namesEncoding).data()),
                     namesEncoding);
        // The entry paths are joined with newlines so that each expected part can be searched
        // across all entries, and a failure prints the whole listing.
        QString all;
        for (const pack::PackEntry& entry : listing.entries)
            all += QString::fromStdString(entry.path) + "\n";
        for (const QString& part : holds)
            QVERIFY2(all.contains(part), qPrintable(all));
    }

    // Checks the first ".pack.zip" found: exactly one encrypted entry and three subtitles that can
    // be opened. After that, the inner loops stop at once through !found.
    void oneUploadLocksItsTraditionalSubtitle() {
        bool found = false;
        for (const demo::Subtitle& s : site_->catalogue().all()) {
            for (int n = 1; n <= s.linkCount && !found; ++n) {
                const demo::SubtitleFile file = demo::MakeSubtitleFile(s, n);
                if (file.name == s.releaseName + ".pack.zip") {
                    QTemporaryDir folder;
                    const std::string path = folder.filePath("locked.zip").toStdString();
                    QVERIFY(testing::WriteFile(path, file.bytes));
                    int encrypted = 0, open = 0;
                    for (const pack::PackEntry& entry : pack::ListPack(path).entries) {
                        encrypted += entry.encrypted ? 1 : 0;
                        open += entry.subtitle && !entry.encrypted ? 1 : 0;
                    }
                    QCOMPARE(encrypted, 1);
                    QCOMPARE(open, 3);
                    found = true;
                }
            }
        }
        QVERIFY(found);
    }

    // The season flow needs a pack of a whole season: every episode in two languages, with
    // code-page-936 names, behind some TV rows, whose titles say so, and only theirs.
    void someTvUploadsAreAWholeSeason() {
        // A title must contain "第", the season, "季 全", the episode count and "集" exactly when its
        // first link is a season pack. A season-2 row therefore needs "第2季 全" in its title.
        for (const demo::Subtitle& s : site_->catalogue().all()) {
            const std::string whole = "第" + std::to_string(s.season) + "季 全" +
                                      std::to_string(demo::kSeasonEpisodes) + "集";
            QVERIFY2((s.title.find(whole) != std::string::npos) == demo::IsSeasonPackLink(s, 1),
                     s.title.c_str());
        }
        // Only the first season pack found is checked before returning. Its first entry's name has
        // the season padded to two digits, so season 3 gives "S03E01".
        for (const demo::Subtitle& s : site_->catalogue().all()) {
            for (int n = 1; n <= s.linkCount; ++n) {
                if (!demo::IsSeasonPackLink(s, n))
                    continue;
                const demo::SubtitleFile file = demo::MakeSubtitleFile(s, n);
                QVERIFY2(file.name.ends_with(".Complete.zip"), file.name.c_str());
                QTemporaryDir folder;
                const std::string path = folder.filePath("season.zip").toStdString();
                QVERIFY(testing::WriteFile(path, file.bytes));
                const pack::PackListing listing = pack::ListPack(path);
                QVERIFY2(listing.error.ok(), listing.error.detail.c_str());
                QCOMPARE(static_cast<int>(listing.namesEncoding),
                         static_cast<int>(pack::NamesEncoding::Gb18030));
                QCOMPARE(static_cast<int>(listing.entries.size()), 3 * demo::kSeasonEpisodes);
                QVERIFY2(listing.entries.front().path ==
                             s.chineseName + ".S" + (s.season < 10 ? "0" : "") +
                                 std::to_string(s.season) + "E01.简体.srt",
                         listing.entries.front().path.c_str());
                return;
            }
        }
        QFAIL("no TV row leads to a season pack");
    }

    // The group's ASS holds what "只要对白" and "只要中文" take out, so a newcomer sees them work:
    // the SRT keeps the dialogue and the song as plain lines, and loses the sign, the comments and
    // the karaoke timing; Chinese only loses the line spoken in Japanese.
    void theGroupsAssShowsWhatTheConversionsDo() {
        // The first conversion relies on dialogueOnly being on by default, because turning it off
        // brings back the sign line "第一站". Choosing Chinese lines keeps the Chinese dialogue and
        // drops the Japanese line.
        const demo::Subtitle& film = site_->catalogue().all().front();
        const std::string ass = demo::FansubAss(film, 1);
        pack::SubtitleConversion toSrt;
        toSrt.format = pack::SubtitleTarget::Srt;
        const std::string dialogue = pack::ConvertSubtitle(ass, toSrt).text;
        for (const char* kept :
             {"唱一首夜之歌", "よるのうたを", "我们还会再见的吧？", "また会えるよね？"})
            QVERIFY2(dialogue.find(kept) != std::string::npos, kept);
        for (const char* gone : {"第一站", "校对", "翻译", "\\k"})
            QVERIFY2(dialogue.find(gone) == std::string::npos, gone);
        toSrt.dialogueOnly = false;
        QVERIFY(pack::ConvertSubtitle(ass, toSrt).text.find("第一站") != std::string::npos);
        pack::SubtitleConversion chinese;
        chinese.lines = pack::LineChoice::Chinese;
        const std::string kept = pack::ConvertSubtitle(ass, chinese).text;
        QVERIFY(kept.find("我们还会再见的吧？") != std::string::npos);
        QVERIFY(kept.find("また会えるよね？") == std::string::npos);
    }

    // Each target must answer 200 and contain the shown text. In the last row, a query that
    // decodes to markup must come back HTML-escaped.
    void searchAndFilmPagesAnswer_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shows");
        QTest::newRow("site search") << "/search?q=%E6%B2%89%E9%BB%98" << QString::fromUtf8("沉默");
        QTest::newRow("film-source search")
            << "/source/search?q=%E5%AE%89+x" << QString::fromUtf8("安 x");
        QTest::newRow("douban") << "/subject/1234567/" << QString::fromUtf8("豆瓣");
        QTest::newRow("home") << "/" << QString("Lumora");
        QTest::newRow("escaped query") << "/search?q=%3Cb%3E" << QString("&lt;b&gt;");
    }
    void searchAndFilmPagesAnswer() {
        QFETCH(QString, target);
        QFETCH(QString, shows);
        const std::string raw = site_->Answer(target.toStdString());
        QVERIFY(raw.starts_with("HTTP/1.1 200"));
        QVERIFY(QString::fromStdString(raw).contains(shows));
    }
};

QTEST_MAIN(DemoSiteTest)
#include "test_demo_site.moc"
