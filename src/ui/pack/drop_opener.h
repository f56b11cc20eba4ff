#pragma once
// Opens what the user drops on the main window: the files are looked at on a worker (a file on a
// slow or vanished network drive must not stop the window), then each pack or subtitle gets a
// pack window of its own, as after a download, and whatever was not opened is said in one
// message. The drop itself has long returned to the file manager by then.
#include <functional>
#include <memory>

#include <QObject>
#include <QStringList>

#include "ui/pack/pack_window_hooks.h"

namespace varneth {

class PackJobs;
struct DropPlan;

struct DropOpenerHooks {
    // A pack window for a pack or subtitle; by default OpenPackWindow, then the video or the
    // folder dropped with it, if any, is taken by that window.
    std::function<void(const QString& pack, const QString& video, const QString& episodes)>
        openPack;
    // What was not opened and why. By default a message box titled "信息：".
    std::function<void(const QString& text)> showMessage;
};

// The pack windows it opens get `packHooks`.
DropOpenerHooks DefaultDropOpenerHooks(PackWindowHooks packHooks = DefaultPackWindowHooks());

class DropOpener : public QObject {
    Q_OBJECT
  public:
    explicit DropOpener(DropOpenerHooks hooks = DefaultDropOpenerHooks(),
                        QObject* parent = nullptr);
    ~DropOpener() override;

    // Local file paths, as dropped; returns at once.
    void Open(const QStringList& paths);
    DropOpenerHooks& hooks() { return hooks_; }  // tests put recorders in

  signals:
    void opened();  // the drop's windows are open and its message said

  private:
    void Carry(const DropPlan& plan);

    DropOpenerHooks hooks_;
    std::unique_ptr<PackJobs> jobs_;
};

}  // namespace varneth
