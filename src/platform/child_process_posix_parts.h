#pragma once
// The pieces of the POSIX capped child that are not the fork itself: owned descriptors, the
// argument and environment arrays built before the fork (the child may not allocate), and the
// pump that reads the child's output until it ends, a cap is reached or the caller cancels.
#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/child_output.h"
#include "platform/child_process.h"

namespace varneth::platform::posix {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    void reset();

  private:
    int fd_ = -1;
};

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// Both ends close on exec; the child's copies on 0, 1 and 2 are made by dup2, which clears it.
bool MakePipe(Pipe& pipe);

// Reads exactly `size` bytes; false at the end of input or on an error.
bool ReadFully(int fd, void* buffer, std::size_t size);

struct Limit {
    int resource;
    rlim_t soft;
    rlim_t hard;
};

struct Prepared {
    std::vector<std::string> strings;  // owns what argv and envp point into
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::vector<Limit> limits;
};

Prepared Prepare(const ChildOptions& options, char** environment);

// In the child: every descriptor above 2 that the program left inheritable closes on exec.
void MarkInheritedCloseOnExec();

// A descriptor that becomes readable when the process ends (Linux's pidfd); -1 where there is
// none, and then the pipes' end stands for the child's end.
UniqueFd WatchProcess(pid_t pid);

// Reads standard output (kept, up to its cap) and standard error (its tail kept), splits lines
// for the caller's sink, and returns how the wait ended: Exited when the child closed its output
// and ended, or the cap or cancel that ended the wait.
class OutputPump {
  public:
    OutputPump(std::size_t maxOutput, const ChildLineSink& onLine) : kept_(maxOutput, onLine) {}

    struct Watched {
        int output;
        int error;
        int process;  // from WatchProcess, or -1
        int cancel;   // the cancel's pipe, or -1
        const std::atomic<bool>* cancelled;
        pid_t group;  // the child's process group, ended with the child
    };
    ChildEnd Run(const Watched& fds, std::chrono::milliseconds wallTime,
                 std::chrono::steady_clock::time_point start);

    // After the child was ended from outside (and reaped): what it wrote before its end and
    // nobody read yet, for the sink too. A child that reported as it went has said what it did.
    void Drain(const Watched& fds);

    std::string TakeOutput() { return kept_.TakeOutput(); }
    std::string TakeErrorTail() { return kept_.TakeErrorTail(); }

  private:
    // False when the stream reached its end.
    bool ReadFrom(int fd, ChildStream stream, bool& overCap);

    ChildOutput kept_;
};

}  // namespace varneth::platform::posix
