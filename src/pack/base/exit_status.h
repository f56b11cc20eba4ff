#pragma once
// varneth-pack's exit statuses: one per kind of failure, so that a script (and the window, which
// runs the tool in a capped child) can tell an encrypted pack from a full disk without reading the
// message. The tool says them and the window reads them back by this one table.
#include "pack/base/pack_error.h"

namespace varneth::pack {

inline constexpr int kUsageStatus = 2;
// A synchronisation refused: the subtitle does not fit the video well enough to write it.
inline constexpr int kSyncRefusedStatus = 12;

[[nodiscard]] int ExitStatus(PackErrorKind kind);

// The kind behind a status; Io for one the tool never uses (usage and a refused sync included).
[[nodiscard]] PackErrorKind KindOfExitStatus(int status);

}  // namespace varneth::pack
