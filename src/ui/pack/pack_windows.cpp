#include "ui/pack/pack_windows.h"

#include <QPointer>
#include <QWindow>
#include <utility>

#include "ui/pack/pack_window.h"

namespace varneth {

namespace {

// GUI thread only, like the windows themselves.
QList<QPointer<PackWindow>>& Windows() {
    static QList<QPointer<PackWindow>> windows;
    return windows;
}

void ForgetClosed() {
    Windows().removeIf([](const QPointer<PackWindow>& window) { return window.isNull(); });
}

}  // namespace

PackWindow* OpenPackWindow(const QString& path, PackWindowOrigin origin, PackWindowHooks hooks) {
    ForgetClosed();
    auto* window = new PackWindow(path, std::move(hooks));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(origin == PackWindowOrigin::Download ? Qt::ApplicationModal
                                                                   : Qt::NonModal);
    // Several windows dropped at once stand a little apart, so each one's title shows.
    if (const QList<PackWindow*> open = OpenPackWindows(); !open.isEmpty()) {
        constexpr int kStep = 32;
        window->move(open.last()->pos() + QPoint(kStep, kStep));
    }
    Windows().append(window);
    window->show();
    // A window of its own: the window it came from is no owner of it. Where the system destroys
    // owned windows with their owner (Windows), closing the download window would otherwise
    // take this one, and its extraction, with it.
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(nullptr);
    return window;
}

void DeletePackWindows() {
    const QList<QPointer<PackWindow>> windows = std::exchange(Windows(), {});
    for (const QPointer<PackWindow>& window : windows)
        delete window.data();
}

QList<PackWindow*> OpenPackWindows() {
    ForgetClosed();
    QList<PackWindow*> open;
    for (const QPointer<PackWindow>& window : Windows())
        if (window && window->isVisible())
            open.append(window.data());
    return open;
}

}  // namespace varneth
