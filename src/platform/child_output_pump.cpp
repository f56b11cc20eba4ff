#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/child_process_posix_parts.h"

namespace varneth::platform::posix {
namespace {

constexpr std::size_t kReadPiece = 64u << 10;

}  // namespace

ChildEnd OutputPump::Run(const Watched& fds, std::chrono::milliseconds wallTime,
                         std::chrono::steady_clock::time_point start) {
    const bool hasDeadline = wallTime.count() > 0;
    const auto deadline = start + wallTime;
    bool outputOpen = true;
    bool errorOpen = true;
    bool ended = fds.process < 0;  // without a watch, the pipes' end stands for the child's
    while (outputOpen || errorOpen || !ended) {
        if (fds.cancelled != nullptr && fds.cancelled->load()) {
            return ChildEnd::Cancelled;
        }
        int timeout = -1;
        if (hasDeadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return ChildEnd::WallTimeCap;
            }
            timeout = int(std::min<long long>(left.count() + 1, INT_MAX));
        }
        pollfd watched[4];
        nfds_t count = 0;
        const auto add = [&](bool wanted, int fd) {
            if (!wanted || fd < 0) {
                return -1;
            }
            watched[count] = {fd, POLLIN, 0};
            return int(count++);
        };
        const int outputAt = add(outputOpen, fds.output);
        const int errorAt = add(errorOpen, fds.error);
        const int processAt = add(!ended, fds.process);
        const int cancelAt = add(true, fds.cancel);
        const int ready = ::poll(watched, count, timeout);
        if (ready < 0 && errno != EINTR && errno != EAGAIN) {
            return ChildEnd::Cancelled;  // the wait itself failed: end the child as if cancelled
        }
        if (ready <= 0) {
            continue;  // the loop's top looks at the deadline
        }
        if (cancelAt >= 0 && watched[cancelAt].revents != 0) {
            return ChildEnd::Cancelled;
        }
        if (processAt >= 0 && watched[processAt].revents != 0) {
            ended = true;
            // What it started goes with it, and with them their copies of the pipes.
            ::kill(-fds.group, SIGKILL);
        }
        bool overCap = false;
        if (outputAt >= 0 && watched[outputAt].revents != 0) {
            outputOpen = ReadFrom(fds.output, ChildStream::Output, overCap);
        }
        if (overCap) {
            return ChildEnd::OutputCap;
        }
        if (errorAt >= 0 && watched[errorAt].revents != 0) {
            errorOpen = ReadFrom(fds.error, ChildStream::Error, overCap);
        }
    }
    return ChildEnd::Exited;
}

void OutputPump::Drain(const Watched& fds) {
    // Only what is there now: the child is reaped and its group killed, so nothing more is
    // coming; a straggler that left the group may hold a pipe open, hence the bound and no wait.
    constexpr std::size_t kMostDrained = 4u << 20;
    for (const auto& [fd, stream] :
         {std::pair{fds.output, ChildStream::Output}, std::pair{fds.error, ChildStream::Error}}) {
        bool open = fd >= 0;
        for (std::size_t read = 0; open && read < kMostDrained; read += kReadPiece) {
            pollfd watched{fd, POLLIN, 0};
            if (::poll(&watched, 1, 0) <= 0) {
                break;
            }
            bool overCap = false;
            open = ReadFrom(fd, stream, overCap);
        }
    }
}

bool OutputPump::ReadFrom(int fd, ChildStream stream, bool& overCap) {
    char buffer[kReadPiece];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (n <= 0) {
        kept_.End(stream);
        return false;
    }
    overCap = !kept_.Add(stream, std::string_view(buffer, std::size_t(n)));
    return true;
}

}  // namespace varneth::platform::posix
