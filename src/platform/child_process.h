#pragma once
// Runs another program as a child process whose cost is capped: memory, CPU time and wall time,
// and the output the parent keeps. Work that a hostile input can make unbounded (a library that
// allocates without end on a crafted pack) goes there, so that the worst it can do is end itself.
// The parent waits in one place that a cancel from another thread wakes at once, and always
// reaps the child. POSIX and Windows each implement this header in a file of their own.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varneth::platform {

struct ChildCaps {
    // Address space of the child (a job's process memory on Windows); 0 for none.
    std::uint64_t memoryBytes = 0;
    std::chrono::seconds cpuTime{0};         // 0 for none
    std::chrono::milliseconds wallTime{0};   // 0 for none; enforced by the parent
    std::size_t maxOutputBytes = 64u << 20;  // standard output kept; more ends the child
};

// What the child reads: nothing (end of input at once), or a pipe the parent keeps open until
// the child ends, for a child that must wait on its input.
enum class ChildInput { Empty, HeldOpen };

struct ChildOptions {
    std::string program;                 // a path; never looked up on PATH
    std::vector<std::string> arguments;  // without the program's own name
    ChildCaps caps;
    ChildInput input = ChildInput::Empty;
};

enum class ChildEnd {
    Exited,       // the child ended itself: see exitStatus
    Signalled,    // a signal (or an exception on Windows) ended it: see signal
    MemoryCap,    // only where the platform can tell (a job's memory limit on Windows)
    CpuTimeCap,   // its CPU time ran out
    WallTimeCap,  // it ran longer than the wall time; the parent ended it
    OutputCap,    // it wrote more than maxOutputBytes; the parent ended it
    Cancelled,    // the caller's cancel ended it
    NotStarted,   // the program could not be started: see startError
};

struct ChildResult {
    ChildEnd end = ChildEnd::NotStarted;
    int exitStatus = -1;                // when Exited
    int signal = 0;                     // when Signalled, or the signal a cap sent
    std::string output;                 // standard output, at most maxOutputBytes
    std::string errorTail;              // the last kErrorTailBytes of standard error
    std::uint64_t peakMemoryBytes = 0;  // resident peak as the system counts it
    double cpuSeconds = 0;
    double wallSeconds = 0;
    std::string startError;

    [[nodiscard]] bool succeeded() const { return end == ChildEnd::Exited && exitStatus == 0; }
};

inline constexpr std::size_t kErrorTailBytes = 64u << 10;

enum class ChildStream { Output, Error };

// A cancel for the children that one caller runs, raised from any thread, once; it stays raised.
// It wakes a waiting RunChild at once rather than at its next look.
class ChildCancel {
  public:
    ChildCancel();
    ~ChildCancel();
    ChildCancel(const ChildCancel&) = delete;
    ChildCancel& operator=(const ChildCancel&) = delete;

    void Cancel();
    [[nodiscard]] bool cancelled() const;

    struct Waker;  // the platform's wake-up handle
    [[nodiscard]] const Waker& waker() const { return *waker_; }

  private:
    std::unique_ptr<Waker> waker_;
};

// Called on RunChild's thread with each complete line (without its end) the child writes, for
// progress; a line longer than 64 KB arrives in pieces.
using ChildLineSink = std::function<void(ChildStream stream, std::string_view line)>;

// Starts the child, feeds its output to `onLine`, and returns when it has ended and been reaped.
ChildResult RunChild(const ChildOptions& options, const ChildCancel* cancel = nullptr,
                     const ChildLineSink& onLine = {});

// The path of the file `name` (a program, with ".exe" on Windows) in the running program's folder;
// empty when the running program's own path cannot be found.
std::string ProgramBesideThisOne(std::string_view name);

// A readable name for an ending, for logs.
std::string_view ChildEndName(ChildEnd end);

}  // namespace varneth::platform
