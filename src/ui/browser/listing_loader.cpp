#include "ui/browser/listing_loader.h"

#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "text/codepage.h"
#include "text/text_ops.h"
#include "ui/browser/empty_list_hint.h"
#include "ui/common/shared_state.h"

namespace varneth {

namespace {

// A superseded load's transfer stops at once, but its worker may still be searching the page it
// had: three slots let the latest load start at once while two such workers finish, and bound
// the threads of a user who pages faster than the site answers.
constexpr std::size_t kMaxRunningLoads = 3;

// A window that does not paint (it starts minimised) does not hold its list back for longer.
constexpr int kMostHeldMs = 250;

QString ForQt(const Text& text) {
    return QString::fromStdString(LocalToUtf8(text));
}

}  // namespace

ListingLoader::ListingLoader(QTreeWidget* list, QLabel* pageLabel, QPushButton* previousPage,
                             SharedState& state, QObject* parent)
    : QObject(parent),
      list_(list),
      pageLabel_(pageLabel),
      previousPage_(previousPage),
      state_(state),
      wakeUp_(new ListingWakeUp(this)),
      emptyListHint_(new EmptyListHint(list)) {
    connect(wakeUp_, &ListingWakeUp::woken, this, &ListingLoader::DeliverArrivals);
}

ListingLoader::~ListingLoader() {
    StopAllLoads();
}

void ListingLoader::HoldFetchesUntilPainted(QWidget* window) {
    fetchesHeld_ = true;
    heldFor_ = window;
    window->installEventFilter(this);
    QTimer::singleShot(kMostHeldMs, this, &ListingLoader::ReleaseFetches);
}

bool ListingLoader::eventFilter(QObject* watched, QEvent* event) {
    // The window paints before its controls; queued, the release comes after the whole frame.
    if (fetchesHeld_ && watched == heldFor_ && event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(this, &ListingLoader::ReleaseFetches, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void ListingLoader::ReleaseFetches() {
    if (!fetchesHeld_)
        return;
    fetchesHeld_ = false;
    if (heldFor_)
        heldFor_->removeEventFilter(this);
    StartWaitingLoad();
}

void ListingLoader::StopAllLoads() {
    for (RunningLoad& load : running_)
        load.cancel->Cancel();
    workers_.StopAll();
}

void ListingLoader::StartListingLoad(int page) {
    if (workers_.Stopping())
        return;
    list_->clear();  // the list stays empty while the page is on its way
    // Until it has ended nothing is known about the new page, and what the hint said was about
    // another one.
    emptyListHint_->Show(EmptyListReason::None);
    const unsigned long long request = ++latestRequest_;
    ++pending_;
    // Every load still on its way has just been superseded: its rows will never be shown.
    for (RunningLoad& load : running_)
        load.cancel->Cancel();
    if (waiting_) {
        --pending_;
        emit loadEnded(false);
    }
    // The address is formed here, on the GUI thread: the worker never reads the shared state.
    waiting_ = WaitingLoad{request, state_.ListBaseUrl + Decimal(page)};
    StartWaitingLoad();
}

void ListingLoader::StartWaitingLoad() {
    if (fetchesHeld_ || !waiting_ || running_.size() >= kMaxRunningLoads || workers_.Stopping())
        return;
    const WaitingLoad load = *std::exchange(waiting_, std::nullopt);
    auto cancel = std::make_shared<platform::TransferCancel>();
    running_.push_back({load.request, cancel});
    workers_.Start([this, load, cancel] {
        // The page's fetch ends as soon as a later request cancels this load.
        const platform::CancelScope scope(*cancel);
        auto page = std::make_unique<ListingPage>();
        if (!cancel->cancelled())
            *page = LoadListingPage(load.address);
        {
            std::lock_guard lock(mailboxMutex_);
            mailbox_.push_back({load.request, std::move(page)});
        }
        // The GUI thread takes it from there. This object outlives the call, since its
        // destructor joins this worker first.
        wakeUp_->Wake();
    });
}

void ListingLoader::DeliverArrivals() {
    std::vector<Arrival> arrivals;
    {
        std::lock_guard lock(mailboxMutex_);
        arrivals.swap(mailbox_);
    }
    for (Arrival& arrival : arrivals)
        OnPageArrived(arrival.request, *arrival.page);
    StartWaitingLoad();  // a slot has come free
}

void ListingLoader::OnPageArrived(unsigned long long request, ListingPage& page) {
    --pending_;
    std::erase_if(running_, [request](const RunningLoad& load) { return load.request == request; });
    // Every request after this one changed the page or the category; its rows are not wanted.
    // (A load cancelled before its fetch has no matcher; only a superseded one is cancelled.)
    const bool latest = request == latestRequest_ && !workers_.Stopping() && page.matcher;
    if (latest)
        InstallPage(page);
    emit loadEnded(latest);
}

void ListingLoader::InstallPage(ListingPage& page) {
    state_.ListMatcher = std::move(page.matcher);
    list_->setUpdatesEnabled(false);
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(page.rows.size()));
    for (const ListingRow& row : page.rows) {
        auto* item = new QTreeWidgetItem(
            {ForQt(row.pagePath), ForQt(row.number), ForQt(row.title), ForQt(row.uploaded)});
        for (int column = 1; column <= 3; ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
        items.push_back(item);
    }
    list_->addTopLevelItems(items);
    if (!page.rows.empty())
        emptyListHint_->Show(EmptyListReason::None);
    else
        emptyListHint_->Show(page.arrived ? EmptyListReason::NoSubtitles
                                          : EmptyListReason::SiteUnreachable);
    list_->setUpdatesEnabled(true);
    // The label and the previous-page rule follow the page asked for last, not the loaded one.
    pageLabel_->setText(ForQt(PageLabelText(state_.CurrentPage)));
    if (state_.CurrentPage == 1)
        previousPage_->setEnabled(false);
}

}  // namespace varneth
