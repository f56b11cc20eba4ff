#include "ui/download/download_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

#include "matcher/pattern_matcher.h"
#include "text/codepage.h"
#include "ui/common/blocking_fetch.h"
#include "ui/common/desktop.h"
#include "ui/common/held_timers.h"
#include "ui/common/joined_address.h"
#include "ui/common/shared_state.h"
#include "ui/download/hyperlink_label.h"
#include "ui/download/location_header.h"
#include "web/fetch_text.h"
#include "web/text_between.h"

namespace varneth {

namespace {

// The subtitle page names its download page in this anchor.
const char* const kDownloadPageStart = "<a id=\"down1\" href=\"";
const char* const kDownloadPageEnd = "\"";
// One list item of the download page per link; group 1 is the link's address.
const char* const kDownloadLinkPattern =
    "<li><a rel=\"nofollow\" href=\"(.*?)\" class=(.*?)</span>(.*?)</a></li>";

struct LinkPlace {
    int left;
    int top;
};
// Two columns of three, numbered row by row from the top.
constexpr std::array<LinkPlace, DownloadWindow::kLinkCount> kLinkPlaces{
    {{24, 24}, {133, 24}, {24, 59}, {133, 59}, {24, 96}, {133, 96}}};
constexpr QSize kLinkSize{72, 16};

// The window thread waits for the page, painting but taking no input; empty when a window was
// closed meanwhile, which means the program is ending.
std::optional<Text> FetchPage(const Text& address) {
    return FetchWithoutFreezing([address] { return FetchText(address); });
}

Text LinkTarget(const PatternMatcher* matcher, int matchIndex) {
    return matcher ? matcher->SubmatchText(matchIndex, 1) : Text();
}

}  // namespace

void OpenDownloadWindow(QTreeWidget* list, SharedState& state) {
    int firstSelected = -1;
    for (QTreeWidgetItem* item : list->selectedItems()) {
        const int index = list->indexOfTopLevelItem(item);
        if (index >= 0 && (firstSelected < 0 || index < firstSelected))
            firstSelected = index;
    }
    state.SelectedRow = firstSelected + 1;

    DownloadWindow window(state);  // no parent: a window of its own, modal to the whole program
    if (window.loadGivenUp())
        return;
    // While the pages were on their way the other windows went on with their own events (one
    // may have become active meanwhile). The new window is shown and made active before its
    // loop runs anything else, a timer that fell due during the wait included. That timer must
    // not run before exec() either: exec() shows the window again and clears its result, so a
    // close or a choice made by it in between would be undone. X11's loop keeps timers back on
    // its own; Windows' has already been handed the timers the wait held, so they are held once
    // more and fire in the window's own loop, as on X11.
    window.show();
    {
        const HeldTimers timers;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers);
    }
    window.exec();
}

DownloadWindow::DownloadWindow(SharedState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state) {
    setWindowTitle(QStringLiteral("字幕下载页面"));
    setWindowModality(Qt::ApplicationModal);
    // Qt sizes the client area, and the window manager's frame is known only once the window is
    // on screen. Until then the client area takes the whole designed outer size (also where no
    // frame exists: offscreen, or an X server without a window manager); FitOuterSizeToFrame
    // then takes the frame off, so the outer size is the designed one wherever a frame exists.
    setFixedSize(kOuterSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - kOuterSize.width()) / 2,
             area.top() + (area.height() - kOuterSize.height()) / 2);
    }

    for (int i = 0; i < kLinkCount; ++i) {
        auto* label = new HyperlinkLabel(QStringLiteral("下载地址%1").arg(i + 1), this);
        label->setObjectName(QStringLiteral("超级链接框%1").arg(i + 1));
        label->setGeometry(QRect(QPoint(kLinkPlaces[i].left, kLinkPlaces[i].top), kLinkSize));
        connect(label, &HyperlinkLabel::pressed, this,
                [this, label] { ResolveDownloadLink(label); });
        links_[i] = label;
    }

    // The targets are loaded here, once the labels exist and before the window is shown, so no
    // press can reach a label before its target is set; the window appears already filled.
    LoadDownloadLinks();
}

HyperlinkLabel* DownloadWindow::link(int number) const {
    return number >= 1 && number <= kLinkCount ? links_[number - 1] : nullptr;
}

void DownloadWindow::LoadDownloadLinks() {
    const Text path =
        state_.ListMatcher ? state_.ListMatcher->SubmatchText(state_.SelectedRow, 1) : Text();
    const std::optional<Text> pageAddress = JoinOnHost(state_.addresses.siteBase, path);
    if (!pageAddress && state_.desktop) {
        // Nothing is fetched: the labels stay empty, as after a failed fetch.
        state_.desktop->ShowMessage(Local(kInvalidLinkMessageUtf8), Local("信息："));
    }
    // A page given up on ends the load: nothing more is fetched and the window is not shown.
    const std::optional<Text> page =
        pageAddress ? FetchPage(*pageAddress) : std::optional<Text>(Text());
    if (!page) {
        loadGivenUp_ = true;
        return;
    }
    state_.DownloadPageUrl = TextBetween(*page, kDownloadPageStart, kDownloadPageEnd);
    const std::optional<Text> downloadPage = FetchPage(state_.DownloadPageUrl);
    if (!downloadPage) {
        loadGivenUp_ = true;
        return;
    }
    if (state_.LinkMatcher)
        state_.LinkMatcher->Search(kDownloadLinkPattern, *downloadPage);
    for (int i = 0; i < kLinkCount; ++i) {
        links_[i]->setTarget(LinkTarget(state_.LinkMatcher.get(), i + 1));
    }
}

void DownloadWindow::ResolveDownloadLink(HyperlinkLabel* label) {
    // The target is used up before the request and never comes back while the window is open.
    const Text target = label->takeTarget();
    const Text headers =
        Text("Host: ") + state_.addresses.downloadHost + "\r\nReferer: " + state_.DownloadPageUrl;
    // The download server answers with a redirect to the file; it is not followed. A slow server
    // keeps the windows painting, like the window's own load.
    const std::optional<Text> returnedHeaders = FetchWithoutFreezing([target, headers] {
        Text sent = headers;
        Text returned;
        FetchText(target, 0, {}, nullptr, nullptr, &sent, &returned, true);
        return returned;
    });
    if (!returnedHeaders)
        return;  // a window was closed while the server was asked
    const Text location = LocationHeaderValue(*returnedHeaders);
    if (!state_.desktop)
        return;
    if (!location.empty()) {
        // Handed on as cut; the dialog resolves a relative address against the link itself.
        state_.desktop->StartDownloadDialog(location, target);
    } else {
        state_.desktop->ShowMessage(Local("获取下载链接失败，请尝试其它链接或重新打开下载页面"),
                                    Local("信息："));
    }
}

void DownloadWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitOuterSizeToFrame();
}

void DownloadWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    FitOuterSizeToFrame();  // a window manager reports its frame by moving the window into it
}

void DownloadWindow::FitOuterSizeToFrame() {
    if (fittedToFrame_ || !isVisible())
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;  // no frame known (yet)
    fittedToFrame_ = true;
    setFixedSize(kOuterSize - frame);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - kOuterSize.width()) / 2,
             area.top() + (area.height() - kOuterSize.height()) / 2);
    }
}

}  // namespace varneth
