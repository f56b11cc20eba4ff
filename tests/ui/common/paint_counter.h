#pragma once
// Counts the paint events a widget receives from the event loop: the tests of waits that must
// not freeze the windows check that a widget was repainted while the wait went on.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace varneth::testing {

class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

}  // namespace varneth::testing
