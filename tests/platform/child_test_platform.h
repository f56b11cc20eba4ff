#pragma once
// The signal a child ended by its parent carries: SIGKILL on POSIX; none on Windows, where ending a
// job ends its processes without a signal.
#include <csignal>

namespace varneth::platform {

#ifdef _WIN32
inline constexpr int kSignalOfAnEndedChild = 0;
#else
inline constexpr int kSignalOfAnEndedChild = SIGKILL;
#endif

}  // namespace varneth::platform
