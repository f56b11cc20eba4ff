#pragma once
// Makes a window take files dropped on it from the system's file manager. While files are dragged
// over it the cursor says "copy" and a veil over the window says what letting go does; nothing of
// the window's own design moves. The drop is always a copy, never a move: a file manager told
// "moved" may delete the user's file. The window gets the local paths once the drop has returned
// to the file manager (a queued call), so a slow reading never holds the file manager up.
// Anything else dragged over it (text, a web address) is left to the window's own controls.
#include <functional>

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

namespace varneth {

class DropHint;

class FileDropTarget : public QObject {
    Q_OBJECT
  public:
    using Dropped = std::function<void(const QStringList& paths)>;
    // Watches `window` and every control in it that takes drops of its own (an edit box).
    FileDropTarget(QWidget* window, const QString& hint, Dropped dropped);

    [[nodiscard]] DropHint* hint() const { return hint_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    DropHint* hint_;
    Dropped dropped_;
};

// The local files among what is dragged, as the system names them; empty when there are none.
QStringList LocalFilesOf(const QMimeData* mime);

}  // namespace varneth
