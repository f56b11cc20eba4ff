// The POSIX side of the capped child: fork and exec with the caps set in the child before exec,
// pipes for its output, one poll that also watches the cancel's pipe, and the wall time counted
// by the parent. fork rather than posix_spawn: only the child itself can lower its limits before
// the program starts, and a limit set from outside after the start would come too late.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/child_process.h"
#include "platform/child_process_posix_parts.h"
#include "platform/child_process_system.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

extern char** environ;

namespace varneth::platform {

struct ChildCancel::Waker {
    posix::Pipe pipe;
    std::atomic<bool> raised{false};
};

ChildCancel::ChildCancel() : waker_(std::make_unique<Waker>()) {
    // Without its pipe a cancel still ends the child at the next look (the flag), only later.
    if (posix::MakePipe(waker_->pipe)) {
        ::fcntl(waker_->pipe.write.get(), F_SETFL, O_NONBLOCK);
    }
}

ChildCancel::~ChildCancel() = default;

void ChildCancel::Cancel() {
    if (!waker_->raised.exchange(true) && waker_->pipe.write.get() >= 0) {
        const char byte = 1;
        // The byte is never read back: the pipe stays readable, so every later wait wakes too.
        [[maybe_unused]] const auto n = ::write(waker_->pipe.write.get(), &byte, 1);
    }
}

bool ChildCancel::cancelled() const {
    return waker_->raised.load();
}

namespace {

// Only async-signal-safe calls between fork and exec: the parent may have other threads, whose
// locks the child inherits held.
[[noreturn]] void BecomeChild(const posix::Prepared& prepared, int input, int output, int error,
                              int execFailure) {
    ::setpgid(0, 0);  // its own group, so that a cap also ends whatever it starts
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // the parent's thread waits for it; if it dies, so do we
#endif
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int sig : {SIGPIPE, SIGXCPU, SIGINT, SIGTERM}) {
        ::signal(sig, SIG_DFL);  // an ignored signal would stay ignored across exec
    }
    if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0) {
        const int e = errno;
        [[maybe_unused]] const auto n = ::write(execFailure, &e, sizeof e);
        ::_exit(127);
    }
    for (const posix::Limit& limit : prepared.limits) {
        const rlimit value{limit.soft, limit.hard};
        ::setrlimit(limit.resource, &value);
    }
    posix::MarkInheritedCloseOnExec();
    ::execve(prepared.argv[0], prepared.argv.data(), prepared.envp.data());
    const int e = errno;
    [[maybe_unused]] const auto n = ::write(execFailure, &e, sizeof e);
    ::_exit(127);
}

// The started child until it is reaped; ending early (a failed step) still kills and reaps it.
class StartedChild {
  public:
    explicit StartedChild(pid_t pid) : pid_(pid) {}
    ~StartedChild() {
        if (pid_ > 0) {
            Kill();
            int status = 0;
            rusage usage{};
            Reap(status, usage);
        }
    }
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;

    void Kill() const {
        ::kill(-pid_, SIGKILL);  // the group: the child and whatever it started
        ::kill(pid_, SIGKILL);   // in case it had not yet made its group
    }
    void Reap(int& status, rusage& usage) {
        // Its descendants were ended with it (by Kill, or by the output pump when it saw the
        // child end): after the reaping its number may belong to someone else.
        while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

  private:
    pid_t pid_;
};

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

}  // namespace

ChildResult RunChildOnThisSystem(const ChildOptions& options, const ChildCancel* cancel,
                                 const ChildLineSink& onLine,
                                 std::chrono::steady_clock::time_point start) {
    ChildResult result;
    const posix::Prepared prepared = posix::Prepare(options, environ);
    posix::Pipe input, output, error, execFailure;
    if (!posix::MakePipe(input) || !posix::MakePipe(output) || !posix::MakePipe(error) ||
        !posix::MakePipe(execFailure)) {
        result.startError = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.startError = std::string("cannot start a process: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        BecomeChild(prepared, input.read.get(), output.write.get(), error.write.get(),
                    execFailure.write.get());
    }
    StartedChild child(pid);
    ::setpgid(pid, pid);  // also here, so that a kill right away reaches the group
    input.read.reset();
    output.write.reset();
    error.write.reset();
    execFailure.write.reset();
    if (options.input == ChildInput::Empty) {
        input.write.reset();
    }
    int execErrno = 0;
    if (posix::ReadFully(execFailure.read.get(), &execErrno, sizeof execErrno)) {
        result.startError = "cannot run " + options.program + ": " + std::strerror(execErrno);
        return result;  // the child's guard reaps it
    }

    const posix::UniqueFd process = posix::WatchProcess(pid);
    posix::OutputPump pump(options.caps.maxOutputBytes, onLine);
    const posix::OutputPump::Watched watched{
        output.read.get(),
        error.read.get(),
        process.get(),
        cancel != nullptr ? cancel->waker().pipe.read.get() : -1,
        cancel != nullptr ? &cancel->waker().raised : nullptr,
        pid,
    };
    result.end = pump.Run(watched, options.caps.wallTime, start);
    if (result.end != ChildEnd::Exited) {
        child.Kill();
    }
    int status = 0;
    rusage usage{};
    child.Reap(status, usage);
    if (result.end != ChildEnd::Exited) {
        pump.Drain(watched);
    }
    result.output = pump.TakeOutput();
    result.errorTail = pump.TakeErrorTail();
    result.peakMemoryBytes = std::uint64_t(usage.ru_maxrss) * 1024;  // kilobytes on Linux
    result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.end != ChildEnd::Exited) {
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return result;
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
        return result;
    }
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const auto cpuCap = double(options.caps.cpuTime.count());
    // The soft limit sends SIGXCPU; a child that ignores it meets the hard limit's SIGKILL. The
    // limits are checked against CPU time sampled at the scheduler's ticks, which on a loaded
    // machine runs ahead of the run time reported here (by a sixth, seen), so a SIGKILL after half
    // the cap counts as the cap's.
    const bool cpuSpent =
        cpuCap > 0 &&
        (result.signal == SIGXCPU || (result.signal == SIGKILL && result.cpuSeconds >= cpuCap / 2));
    result.end = cpuSpent ? ChildEnd::CpuTimeCap : ChildEnd::Signalled;
    return result;
}

std::string ProgramBesideThisOne(std::string_view name) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || std::size_t(n) >= self.size()) {
        return {};
    }
    self.resize(std::size_t(n));
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string()
                                      : self.substr(0, slash + 1) + std::string(name);
}

}  // namespace varneth::platform
