#pragma once
// A fetch the window thread has to wait for, without freezing the windows. The fetch runs on a
// worker of its own and hands its one result back through a mutex-guarded mailbox and one
// wake-up; meanwhile the window thread runs a local event loop, so the windows keep painting and
// a busy cursor shows. User input is dropped and timers are held back for the whole wait, so no
// click, key or timer of the program runs in between. Other handlers do run inside the wait:
// painting and the window system's events, events posted to any object (a worker's wake-up, a
// queued signal) and socket notifiers. The waiting handler must therefore expect state that such
// a handler may change (a list refilled by a page that arrived meanwhile, say) and read it again
// after the wait, rather than hold pointers into it.
// Closing a window ends the wait at once: this wait's own transfer is cancelled (other transfers
// of the program go on), the worker joined, and the caller is told to give up.
#include <functional>
#include <optional>

#include "text/text.h"

namespace varneth {

// Runs `fetch` on a worker and waits for its result. `fetch` touches nothing of Qt and no shared
// state: it takes its inputs by value. Empty when the wait was given up because a window of the
// program was closed or the program is quitting; the caller then does nothing more.
std::optional<Text> FetchWithoutFreezing(std::function<Text()> fetch);

}  // namespace varneth
