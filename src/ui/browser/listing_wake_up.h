#pragma once
// The listing loader wakes the GUI thread the way every worker does.
#include "ui/common/worker_wake_up.h"

namespace varneth {

using ListingWakeUp = WorkerWakeUp;

}  // namespace varneth
