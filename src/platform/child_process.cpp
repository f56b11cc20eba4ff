#include "platform/child_process.h"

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
    return "unknown";
}

}  // namespace varneth::platform
