#pragma once
// Pack windows live on their own: each is a window of its own, opened without waiting for it and
// deleted when it closes, so the window it came from (the download window, the main window) may
// close meanwhile and the pack window keeps its list and its running extraction. A window opened
// after a download is modal to the program, above the modal download window that asked for it;
// one opened for a dropped file is not, so that several may stand side by side. The program ends
// those still open (their children killed, their workers joined) before its own state goes away.
#include <QString>

#include "ui/pack/pack_window_hooks.h"

namespace varneth {

class PackWindow;

enum class PackWindowOrigin { Download, Drop };

// Shows a new pack window for `path` and returns at once.
PackWindow* OpenPackWindow(const QString& path, PackWindowOrigin origin,
                           PackWindowHooks hooks = DefaultPackWindowHooks());

// Deletes every pack window still there (the program's end; a test's end).
void DeletePackWindows();

// The pack windows that are open, oldest first.
QList<PackWindow*> OpenPackWindows();

}  // namespace varneth
