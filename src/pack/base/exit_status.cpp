#include "pack/base/exit_status.h"

#include <array>
#include <utility>

namespace varneth::pack {

namespace {

// Status 2 is the usage error, 12 a refused sync: neither is a kind of failure of the pack.
constexpr std::array<std::pair<PackErrorKind, int>, 11> kStatuses{{
    {PackErrorKind::None, 0},
    {PackErrorKind::Io, 1},
    {PackErrorKind::Encrypted, 3},
    {PackErrorKind::Damaged, 4},
    {PackErrorKind::Unsupported, 5},
    {PackErrorKind::LimitReached, 6},
    {PackErrorKind::DiskFull, 7},
    {PackErrorKind::NoPermission, 8},
    {PackErrorKind::Cancelled, 9},
    {PackErrorKind::NotFound, 10},
    {PackErrorKind::TooCostly, 11},
}};

}  // namespace

int ExitStatus(PackErrorKind kind) {
    for (const auto& [k, status] : kStatuses) {
        if (k == kind)
            return status;
    }
    return 1;
}

PackErrorKind KindOfExitStatus(int status) {
    for (const auto& [kind, s] : kStatuses) {
        if (s == status)
            return kind;
    }
    return PackErrorKind::Io;
}

}  // namespace varneth::pack
