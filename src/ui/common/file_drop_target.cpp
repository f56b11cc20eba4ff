/*
 * Watches a window and its drop-taking controls for drags that carry local files. Enter and move
 * accept them as a copy, and enter also shows the veil. Leave and drop hide the veil, and a drop
 * passes its paths to the callback through a queued call. Drags without local files fall through
 * to the watched object.
 */
#include "ui/common/file_drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "ui/common/drop_hint.h"

namespace varneth {

QStringList LocalFilesOf(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

FileDropTarget::FileDropTarget(QWidget* window, const QString& hint, Dropped dropped)
    : QObject(window),
      window_(window),
      hint_(new DropHint(window, hint)),
      dropped_(std::move(dropped)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // A control that takes drops itself would take a file's address as text.
    for (QWidget* control : window->findChildren<QWidget*>())
        if (control->acceptDrops())
            control->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    (void)watched;
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Returning false leaves text or web addresses to the control or window underneath.
            if (LocalFilesOf(drag->mimeData()).isEmpty())
                return false;
            // When the source offers no copy, the drag is refused outright; it is never accepted
            // as a move.
            if (!(drag->possibleActions() & Qt::CopyAction)) {
                drag->ignore();
                return true;
            }
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            // Only the first enter shows the veil; the repeated moves just keep the drag accepted.
            if (event->type() == QEvent::DragEnter)
                hint_->ShowOver();
            return true;
        }
        case QEvent::DragLeave:
            hint_->hide();
            // Not consumed, so the watched object also sees the drag leave.
            return false;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = LocalFilesOf(drop->mimeData());
            if (paths.isEmpty())
                return false;
            hint_->hide();
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The paths are captured by value and handed over only after the drop event has
            // returned to the file manager.
            QTimer::singleShot(0, this, [this, paths] { dropped_(paths); });
            return true;
        }
        default:
            return false;
    }
}

}  // namespace varneth
