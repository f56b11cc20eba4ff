#pragma once
// Loads listing pages into the list. Each load fetches and searches on a worker of its own; the
// finished page comes back to the GUI thread with a queued call, and only the latest request is
// installed: its matcher becomes ListMatcher and its rows fill the list. So ListMatcher, the list,
// the label and the buttons are used on the GUI thread only, and the download window always reads
// the matches of the rows on screen. A load that a later request supersedes is cancelled at
// once, and only a few run at a time: the latest waits for a free slot, and takes the place of
// any earlier request still waiting.
#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/transfer_control.h"
#include "text/text.h"

#include "ui/browser/listing_page.h"
#include "ui/browser/listing_wake_up.h"
#include "ui/browser/listing_workers.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace varneth {

class EmptyListHint;
struct SharedState;

class ListingLoader : public QObject {
    Q_OBJECT
  public:
    ListingLoader(QTreeWidget* list, QLabel* pageLabel, QPushButton* previousPage,
                  SharedState& state, QObject* parent = nullptr);
    ~ListingLoader() override;  // cancels and joins the running loads

    // Starts loading page `page` of the category in ListBaseUrl: empties the list at once and
    // returns; the rows arrive later.
    void StartListingLoad(int page);
    // Holds every fetch back until `window` has painted its first frame (or a quarter of a second
    // has passed, for a window that starts minimised). The loads are asked for as before; only
    // their workers wait.
    void HoldFetchesUntilPainted(QWidget* window);
    // Cancels the running loads and joins their workers; later starts are ignored.
    void StopAllLoads();
    // Loads not yet handed back to the GUI thread.
    [[nodiscard]] int PendingLoads() const { return pending_; }
    // Loads started on a worker and not yet handed back.
    [[nodiscard]] int RunningLoads() const { return static_cast<int>(running_.size()); }

  signals:
    // A load has come back; `installed` is false when a later request had superseded it.
    void loadEnded(bool installed);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    // Queued from the workers: takes every finished page out of the mailbox.
    void DeliverArrivals();
    void ReleaseFetches();

  private:
    struct Arrival {
        unsigned long long request;
        std::unique_ptr<ListingPage> page;
    };
    struct RunningLoad {
        unsigned long long request;
        std::shared_ptr<platform::TransferCancel> cancel;  // shared with its worker
    };
    struct WaitingLoad {
        unsigned long long request;
        Text address;
    };
    void StartWaitingLoad();
    void OnPageArrived(unsigned long long request, ListingPage& page);
    void InstallPage(ListingPage& page);

    QTreeWidget* list_;
    QLabel* pageLabel_;
    QPushButton* previousPage_;
    SharedState& state_;
    unsigned long long latestRequest_ = 0;  // the request whose result the list should show
    int pending_ = 0;
    std::vector<RunningLoad> running_;
    std::optional<WaitingLoad> waiting_;  // the latest request, when every slot was taken
    bool fetchesHeld_ = false;
    QPointer<QWidget> heldFor_;  // the window whose first frame the fetches wait for
    // Finished pages pass from the workers to the GUI thread through this mailbox, so that the
    // hand-over is ordered by a lock of ours rather than only by Qt's event queue.
    std::mutex mailboxMutex_;
    std::vector<Arrival> mailbox_;
    ListingWakeUp* wakeUp_;
    EmptyListHint* emptyListHint_;  // why the list is empty, once the latest load has ended
    ListingWorkers workers_;        // last member: joined before the rest goes away
};

}  // namespace varneth
