/*
 * Names each ChildEnd for messages and starts a child through the system-specific runner. RunChild
 * reads the clock before anything else and passes that start time on. If the cancel is already
 * set, it returns Cancelled without starting anything.
 */
#include "platform/child_process.h"

#include "platform/child_process_system.h"

namespace varneth::platform {

std::string_view ChildEndName(ChildEnd end) {
    switch (end) {
        case ChildEnd::Exited:
            return "exited";
        case ChildEnd::Signalled:
            return "ended by a signal";
        case ChildEnd::MemoryCap:
            return "memory cap";
        case ChildEnd::CpuTimeCap:
            return "CPU time cap";
        case ChildEnd::WallTimeCap:
            return "wall time cap";
        case ChildEnd::OutputCap:
            return "output cap";
        case ChildEnd::Cancelled:
            return "cancelled";
        case ChildEnd::NotStarted:
            return "not started";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

ChildResult RunChild(const ChildOptions& options, const ChildCancel* cancel,
                     const ChildLineSink& onLine) {
    const auto start = std::chrono::steady_clock::now();
    if (cancel != nullptr && cancel->cancelled()) {
        ChildResult result;
        result.end = ChildEnd::Cancelled;
        return result;
    }
    return RunChildOnThisSystem(options, cancel, onLine, start);
}

}  // namespace varneth::platform
