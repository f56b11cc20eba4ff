#pragma once
// What "按视频对齐" came to, as a list that fits any screen: one row per subtitle (moved or kept,
// by how much, how sure, and why), refusals first, in a window that scrolls and resizes. A
// refused subtitle whose best map was found may still be given it ("仍然应用"): the sync runs
// again in a capped child with the user's word, on a worker of the list's own, and its row
// says what came of it. Closing the list cancels that run and waits for nothing.
#include <functional>
#include <vector>

#include <QDialog>

#include "pack/child/pack_child_jobs.h"
#include "ui/pack/video_sync_run.h"

class QPushButton;
class QTreeWidget;

namespace varneth {

class PackJobs;

class SyncSummaryList : public QDialog {
    Q_OBJECT
  public:
    // Runs on a worker: the subtitle synchronised again and written even though refused.
    using ApplyAnyway =
        std::function<pack::SyncReport(const VideoSyncJob& job, const platform::ChildCancel&)>;

    SyncSummaryList(const QString& heading, std::vector<VideoSyncOutcome> outcomes,
                    ApplyAnyway applyAnyway, QWidget* parent = nullptr);
    ~SyncSummaryList() override;

    [[nodiscard]] QTreeWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* applyAnywayButton() const { return apply_; }
    [[nodiscard]] const std::vector<VideoSyncOutcome>& outcomes() const { return outcomes_; }

  signals:
    void applied();  // a run of "仍然应用" has ended and its row shows it

  private:
    void Fill();
    void UpdateButton();
    void ApplySelected();

    std::vector<VideoSyncOutcome> outcomes_;
    std::vector<SyncSummaryRow> rows_;
    ApplyAnyway applyAnyway_;
    QTreeWidget* list_;
    QPushButton* apply_;
    PackJobs* jobs_;
    bool applying_ = false;
};

// The real run of "仍然应用": pack::SyncInChild with the user's word.
SyncSummaryList::ApplyAnyway ApplyAnywayInChild();

}  // namespace varneth
