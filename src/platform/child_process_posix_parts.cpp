#include "platform/child_process_posix_parts.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace varneth::platform::posix {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool MakePipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    pipe.read = UniqueFd(fds[0]);
    pipe.write = UniqueFd(fds[1]);
    return true;
}

bool ReadFully(int fd, void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

}  // namespace

Prepared Prepare(const ChildOptions& options, char** environment) {
    Prepared out;
    out.strings.push_back(options.program);
    out.strings.insert(out.strings.end(), options.arguments.begin(), options.arguments.end());
    const std::size_t argc = out.strings.size();
    std::string sanitizerOptions;
    for (char** e = environment; e != nullptr && *e != nullptr; ++e) {
        if (kAddressSanitizer && std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0) {
            sanitizerOptions = *e;
            continue;
        }
        out.strings.emplace_back(*e);
    }
    const std::uint64_t memory = options.caps.memoryBytes;
    if (memory > 0 && kAddressSanitizer) {
        // A sanitized child reserves terabytes of address space for its shadow memory, so an
        // address-space limit would stop it before main. Its allocator's own limit stands in:
        // past it, allocations fail as they would under the address-space limit.
        if (sanitizerOptions.empty()) {
            sanitizerOptions = "ASAN_OPTIONS=";
        } else {
            sanitizerOptions += ':';
        }
        // The RSS limit is looked at now and then; one allocation above the cap fails at once.
        const std::string megabytes = std::to_string(std::max<std::uint64_t>(1, memory >> 20));
        sanitizerOptions += "allocator_may_return_null=1:soft_rss_limit_mb=" + megabytes +
                            ":max_allocation_size_mb=" + megabytes;
    }
    if (!sanitizerOptions.empty()) {
        out.strings.push_back(sanitizerOptions);
    }
    for (std::size_t i = 0; i < out.strings.size(); ++i) {
        (i < argc ? out.argv : out.envp).push_back(out.strings[i].data());
    }
    out.argv.push_back(nullptr);
    out.envp.push_back(nullptr);

    out.limits.push_back({RLIMIT_CORE, 0, 0});  // a capped child's end writes no core file
    if (memory > 0 && !kAddressSanitizer && !kThreadSanitizer) {
        out.limits.push_back({RLIMIT_AS, rlim_t(memory), rlim_t(memory)});
    }
    if (const auto cpu = options.caps.cpuTime.count(); cpu > 0) {
        // SIGXCPU at the soft limit; a child that ignores it is killed a second later.
        out.limits.push_back({RLIMIT_CPU, rlim_t(cpu), rlim_t(cpu + 1)});
    }
    return out;
}

void MarkInheritedCloseOnExec() {
#if defined(__linux__) && defined(CLOSE_RANGE_CLOEXEC)
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
}

UniqueFd WatchProcess([[maybe_unused]] pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
    return UniqueFd(int(::syscall(SYS_pidfd_open, pid, 0)));
#else
    return UniqueFd();
#endif
}

}  // namespace varneth::platform::posix
