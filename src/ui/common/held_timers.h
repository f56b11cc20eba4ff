#pragma once
// Holds back the thread's timer events for as long as it lives, and lets each held timer fire
// once afterwards, as a thread's timers do after it was blocked. X11's event loop can keep timers
// back by itself (QEventLoop::X11ExcludeTimers); Windows' ignores that flag and runs them, so a
// wait that must run no timer of the program holds them here instead, on every platform alike.
// Only the thread's own timers are held; a held timer stopped or started anew meanwhile ignores
// its old id when it fires.
#include <QObject>
#include <QPointer>
#include <utility>
#include <vector>

namespace varneth {

class HeldTimers : public QObject {
  public:
    HeldTimers();            // installs itself on the application
    ~HeldTimers() override;  // posts each held timer once
    HeldTimers(const HeldTimers&) = delete;
    HeldTimers& operator=(const HeldTimers&) = delete;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    std::vector<std::pair<QPointer<QObject>, int>> held_;
};

}  // namespace varneth
