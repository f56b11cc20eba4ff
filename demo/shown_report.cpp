/*
 * Watches paint events of the window and of the list's viewport through one event filter, printing
 * each report line at most once and flushing so a waiting script sees it at once.
 */
#include "shown_report.h"

#include <QEvent>
#include <QTreeWidget>
#include <cstdio>

namespace varneth::demo {

ShownReport::ShownReport(QWidget* window, QTreeWidget* list) : window_(window), list_(list) {
    window_->installEventFilter(this);
    // The list's paint events arrive at its viewport, not at the tree widget.
    list_->viewport()->installEventFilter(this);
}

bool ShownReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (watched == window_ && !shown_) {
            shown_ = true;
            std::printf("Varneth demo: the window is shown\n");
            std::fflush(stdout);
        }
        // Paints of an empty list do not count; the line waits for the first paint with rows.
        if (watched == list_->viewport() && !rows_ && list_->topLevelItemCount() > 0) {
            rows_ = true;
            QWidget* viewport = list_->viewport();
            const QPoint at = viewport->mapToGlobal(QPoint(0, 0));
            std::printf("Varneth demo: %d rows are listed in %d,%d %dx%d on the screen\n",
                        list_->topLevelItemCount(), at.x(), at.y(), viewport->width(),
                        viewport->height());
            std::fflush(stdout);
        }
    }
    // Every event is passed on; the filter only observes.
    return QObject::eventFilter(watched, event);
}

}  // namespace varneth::demo
