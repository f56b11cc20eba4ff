#pragma once
// The demo tells whoever started it when its window is on screen: once at the window's first
// paint, and once when the list first paints with rows, with where the list is on the screen.
// Scripts wait for these lines (the Windows smoke test, the start-up measurement under wine)
// instead of waiting a fixed time; on the screen they find the rows where the line says.
#include <QObject>

class QTreeWidget;
class QWidget;

namespace varneth::demo {

class ShownReport : public QObject {
  public:
    ShownReport(QWidget* window, QTreeWidget* list);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    QTreeWidget* list_;
    bool shown_ = false, rows_ = false;
};

}  // namespace varneth::demo
