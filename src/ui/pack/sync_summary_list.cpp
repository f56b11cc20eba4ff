/*
 * Shows the outcome of each subtitle's sync as one row of a tree list and lets the user rerun a
 * refused one anyway. The rows come from SyncSummaryRows over outcomes_, and that function puts
 * refusals first, so each row's `outcome` field, not its position, leads back to the outcome. The
 * selection drives UpdateButton, which enables the button only for a row that allows it.
 * ApplySelected sets applying_ and hands a copy of the job and of the callback to jobs_. The
 * closure the job returns stores the new report, clears applying_, rebuilds the rows with Fill and
 * emits applied().
 */
#include "ui/pack/sync_summary_list.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/pack/pack_jobs.h"

namespace varneth {
namespace {

// Takes the string's own length instead of stopping at a terminator, so the whole std::string
// converts.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The order matches the header labels set in the constructor and the SyncSummaryRow fields that
// Fill writes; kColumns counts the columns for setColumnCount and for every per-column loop.
enum Column { kSubtitle, kResult, kMove, kSure, kReason, kColumns };

}  // namespace

// Children are parented to the dialog. Fill must run before the sizing below, because the width is
// measured from the item texts and the height from rows_.size().
SyncSummaryList::SyncSummaryList(const QString& heading, std::vector<VideoSyncOutcome> outcomes,
                                 ApplyAnyway applyAnyway, QWidget* parent)
    : QDialog(parent),
      outcomes_(std::move(outcomes)),
      applyAnyway_(std::move(applyAnyway)),
      list_(new QTreeWidget(this)),
      apply_(new QPushButton(QStringLiteral("仍然应用"), this)),
      jobs_(new PackJobs(this)) {
    setWindowTitle(QStringLiteral("按视频对齐"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    if (!heading.isEmpty()) {
        auto* label = new QLabel(heading, this);
        label->setTextFormat(Qt::PlainText);  // names from a pack are never markup
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    list_->setObjectName("syncSummary");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(kColumns);
    list_->setHeaderLabels({QStringLiteral("字幕"), QStringLiteral("结果"),
                            QStringLiteral("时间调整"), QStringLiteral("把握"),
                            QStringLiteral("原因")});
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideMiddle);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    apply_->setObjectName("applyAnyway");
    apply_->setToolTip(QStringLiteral("按找到的最可能的方式调整所选字幕的时间，尽管把握不足"));
    buttons->addButton(apply_, QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(apply_, &QPushButton::clicked, this, [this] { ApplySelected(); });
    // The button's state follows the selection, so moving to another row re-checks whether that
    // row allows "仍然应用".
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButton(); });
    Fill();
    // As wide as the rows want and as tall as they need, within most of the screen: a season of
    // twelve fits a 720-line screen, and more scroll.
    const QRect screen =
        (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
            ->availableGeometry();
    // Starts from a margin of 60 and adds, for each column, the widest of its header and row texts
    // plus 24. For example, five columns each 100 px wide give 60 + 5 × 124 = 680. The result is
    // at least 640 and at most 90% of the screen's width.
    int width = 60;
    const QFontMetrics metrics = list_->fontMetrics();
    for (int c = 0; c < kColumns; ++c) {
        int column = metrics.horizontalAdvance(list_->headerItem()->text(c));
        for (int r = 0; r < list_->topLevelItemCount(); ++r)
            column = std::max(column, metrics.horizontalAdvance(list_->topLevelItem(r)->text(c)));
        width += column + 24;
    }
    width = std::max(width, 640);
    // Falls back to 24 px when the first row gives no positive size hint, as happens with an empty
    // list.
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : 24;
    // 170 px covers the heading, the list header and the buttons, plus up to 16 rows. Twelve rows
    // of 24 px give 458; any count above 16 stays at 554 and scrolls. The height is capped at 80%
    // of the screen.
    const int height = 170 + rowHeight * static_cast<int>(std::min<std::size_t>(rows_.size(), 16));
    resize(std::min(width, screen.width() * 9 / 10), std::min(height, screen.height() * 8 / 10));
    if (!rows_.empty())
        list_->setCurrentItem(list_->topLevelItem(0));
    // Called explicitly because an empty list never fires currentItemChanged, and the button's
    // initial state must still be set.
    UpdateButton();
}

SyncSummaryList::~SyncSummaryList() = default;  // jobs_ cancels and joins its run first

// Rebuilds every row from outcomes_, so a changed report is re-sorted and redrawn. The selection
// is remembered by position before clear() and restored only when that position still exists.
void SyncSummaryList::Fill() {
    rows_ = SyncSummaryRows(outcomes_);
    const int current = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : 0;
    list_->clear();
    for (const SyncSummaryRow& row : rows_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(kSubtitle, FromUtf8(row.subtitle));
        item->setText(kResult, FromUtf8(row.result));
        item->setText(kMove, FromUtf8(row.move));
        item->setText(kSure, FromUtf8(row.sure));
        item->setText(kReason, FromUtf8(row.reason));
        // Cells elide in the middle, so each cell's tooltip carries its full text.
        for (int c = 0; c < kColumns; ++c)
            item->setToolTip(c, item->text(c));
        // A refused row's result cell is drawn in a distinct colour.
        if (row.refused)
            item->setForeground(kResult, QBrush(QColor(0xb0, 0x30, 0x20)));
    }
    for (int c = 0; c < kColumns; ++c)
        list_->resizeColumnToContents(c);
    if (current >= 0 && current < list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(current));
}

// Enabled only when no run is in progress, a callback was given, the selection maps to a row, and
// that row's canApplyAnyway is set.
void SyncSummaryList::UpdateButton() {
    const int at = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    apply_->setEnabled(!applying_ && applyAnyway_ && at >= 0 &&
                       static_cast<std::size_t>(at) < rows_.size() &&
                       rows_[static_cast<std::size_t>(at)].canApplyAnyway);
}

// Repeats the button's checks so that a call while a run is busy or on an ineligible row does
// nothing. Rows are partitioned, so the row index is mapped to its outcome through row.outcome.
void SyncSummaryList::ApplySelected() {
    const int at = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    if (applying_ || at < 0 || static_cast<std::size_t>(at) >= rows_.size() ||
        !rows_[static_cast<std::size_t>(at)].canApplyAnyway)
        return;
    const std::size_t outcome = rows_[static_cast<std::size_t>(at)].outcome;
    applying_ = true;
    // A placeholder in the result cell until the closure's Fill replaces the whole list.
    list_->currentItem()->setText(kResult, QStringLiteral("正在调整…"));
    UpdateButton();
    // The worker part uses only its own copies of the job and the callback; `this` is used only
    // inside the returned closure, which writes outcomes_ and redraws.
    jobs_->StartWithChildren([this, outcome, job = outcomes_[outcome].job,
                              apply = applyAnyway_](const platform::ChildCancel& cancel) {
        pack::SyncReport report = apply(job, cancel);
        return [this, outcome, report = std::move(report)]() mutable {
            // What failed leaves the row as it was, with the failure's words.
            if (report.written.empty() && report.message.empty())
                report.message = "没有写入";
            // A run that wrote nothing and reports no error leaves the stored report untouched, so
            // the row shows what it showed before.
            if (!report.written.empty() || !report.error.ok())
                outcomes_[outcome].report = std::move(report);
            // applying_ is cleared before Fill and UpdateButton, so the button can become enabled
            // again for an eligible row.
            applying_ = false;
            Fill();
            UpdateButton();
            emit applied();
        };
    });
}

// Passes only the job's subtitle and video, the cancel token and a final true; the other arguments
// are value-initialised with {}.
SyncSummaryList::ApplyAnyway ApplyAnywayInChild() {
    return [](const VideoSyncJob& job, const platform::ChildCancel& cancel) {
        return pack::SyncInChild(job.subtitle, job.video, {}, &cancel, {}, true);
    };
}

}  // namespace varneth
