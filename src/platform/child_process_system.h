#pragma once
// What each system's side of RunChild does once the common start is done: start the program,
// feed and read it, hold it to its caps, and say how it ended (child_process_posix.cpp,
// child_process_windows.cpp).
#include <chrono>

#include "platform/child_process.h"

namespace varneth::platform {

// `start` is when RunChild was called: the wall-time cap and wallSeconds count from it.
ChildResult RunChildOnThisSystem(const ChildOptions& options, const ChildCancel* cancel,
                                 const ChildLineSink& onLine,
                                 std::chrono::steady_clock::time_point start);

}  // namespace varneth::platform
