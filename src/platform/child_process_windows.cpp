// The Windows side of the capped child: CreateProcessW, suspended until it is in a job object
// whose limits hold its committed memory and its CPU time; the job's notifications say which
// limit it met, and ending the job ends whatever the child started. Anonymous pipes cannot be
// waited on, so one thread per stream reads and hands the bytes to the waiting thread, which
// waits on the process, the readers, the cancel's event and the wall time at once.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/child_output.h"
#include "platform/child_process.h"
#include "platform/child_process_system.h"
#include "platform/child_process_windows_parts.h"

namespace varneth::platform {

struct ChildCancel::Waker {
    HANDLE event = nullptr;  // manual reset: once raised, every later wait sees it
    std::atomic<bool> raised{false};
};

// Creates an unnamed, manual-reset event that starts unsignalled. If creation fails the event
// stays null and the wait loop leaves it out, so a cancel is then seen only when the wait wakes
// for another reason: output, the child's end or the deadline.
ChildCancel::ChildCancel() : waker_(std::make_unique<Waker>()) {
    waker_->event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

ChildCancel::~ChildCancel() {
    if (waker_->event != nullptr) {
        ::CloseHandle(waker_->event);
    }
}

// The exchange lets only the first Cancel set the event, and later calls do nothing. The event is
// never reset, so every later wait with this cancel returns at once.
void ChildCancel::Cancel() {
    if (!waker_->raised.exchange(true) && waker_->event != nullptr) {
        ::SetEvent(waker_->event);
    }
}

// This flag, not the event, is what the wait loop checks after each wake to choose Cancelled.
bool ChildCancel::cancelled() const {
    return waker_->raised.load();
}

namespace {

using windows::AppendQuoted;
using windows::Handle;
using windows::MakePipe;
using windows::Narrow;
using windows::Wide;

// Bytes the reader threads hand to the waiting thread.
struct Inbox {
    // Guards pieces and ended, which the two reader threads write and the waiting thread swaps
    // out.
    std::mutex lock;
    std::vector<std::pair<ChildStream, std::string>> pieces;
    // Index 0 is standard output and 1 is standard error, the same order as streamEnded in the
    // wait loop.
    bool ended[2] = {false, false};
    // Auto-reset: one wake may cover several pieces, because the waiter takes them all at once. A
    // SetEvent after that swap leaves the event signalled for the next wait, so no piece is
    // missed.
    Handle ready{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

// Reads until ReadFile fails or returns zero bytes, which happens once every write end of the pipe
// is closed. Each chunk of up to 64 KB is copied into the inbox under its lock.
void ReadInto(HANDLE pipe, ChildStream stream, Inbox& inbox) {
    std::vector<char> buffer(64u << 10);
    DWORD n = 0;
    while (::ReadFile(pipe, buffer.data(), DWORD(buffer.size()), &n, nullptr) && n > 0) {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.pieces.emplace_back(stream, std::string(buffer.data(), n));
        ::SetEvent(inbox.ready.get());
    }
    std::lock_guard<std::mutex> hold(inbox.lock);
    inbox.ended[stream == ChildStream::Output ? 0 : 1] = true;
    ::SetEvent(inbox.ready.get());
}

// Ends the job (the child and what it started) and joins the readers, on every way out.
struct RunGuard {
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    std::thread readers[2];
    // The guard is declared after the Inbox and the pipe handles, so it is destroyed first. The
    // readers are joined while the handles they read from and the inbox they write into still
    // exist.
    ~RunGuard() {
        if (job != nullptr) {
            ::TerminateJobObject(job, 1);
        }
        if (process != nullptr) {
            ::WaitForSingleObject(process, INFINITE);
        }
        for (std::thread& reader : readers) {
            if (reader.joinable()) {
                reader.join();
            }
        }
    }
};

// Closing the last job handle ends the processes left in it, and an unhandled exception ends the
// child rather than leaving it waiting. On any failure this returns an empty Handle, which the
// caller checks.
Handle MakeJob(const ChildCaps& caps, HANDLE port) {
    Handle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (caps.memoryBytes > 0) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = SIZE_T(caps.memoryBytes);
    }
    // Only user time is limited. For example, 10 s becomes 100,000,000 units of 100 ns, while
    // cpuSeconds later reports kernel time plus user time.
    if (caps.cpuTime.count() > 0) {  // user time, in 100 ns
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
        limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
            LONGLONG(caps.cpuTime.count()) * 10'000'000;
    }
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT notify{job.get(), port};
    if (job.get() == nullptr ||
        !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits) ||
        !::SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation, &notify,
                                   sizeof notify)) {
        return Handle();
    }
    return job;
}

// Which of the job's limits the child met, from the notifications the job posted.
void LimitsMet(HANDLE port, bool& memory, bool& cpu) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    while (::GetQueuedCompletionStatus(port, &message, &key, &detail, 0)) {
        memory = memory || message == JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT;
        cpu = cpu || message == JOB_OBJECT_MSG_END_OF_PROCESS_TIME;
    }
}

// FILETIME counts 100 ns units: 25,000,000 gives 2.5 s.
double Seconds(const FILETIME& t) {
    return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

}  // namespace

ChildResult RunChildOnThisSystem(const ChildOptions& options, const ChildCancel* cancel,
                                 const ChildLineSink& onLine,
                                 std::chrono::steady_clock::time_point start) {
    ChildResult result;
    Handle inParent, inChild, outParent, outChild, errParent, errChild;
    Handle port(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    Handle job = MakeJob(options.caps, port.get());
    if (!MakePipe(inParent, inChild, true) || !MakePipe(outParent, outChild, false) ||
        !MakePipe(errParent, errChild, false) || job.get() == nullptr) {
        result.startError =
            "cannot make the pipes or the job: error " + std::to_string(::GetLastError());
        return result;
    }
    // Only the three pipe ends are inherited, whatever else the program left inheritable.
    HANDLE inherited[3] = {inChild.get(), outChild.get(), errChild.get()};
    // The first call, with no list, fails on purpose and reports the size the list needs.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributeBytes(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    ::InitializeProcThreadAttributeList(attributes, 1, 0, &size);
    ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                sizeof inherited, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inChild.get();
    startup.StartupInfo.hStdOutput = outChild.get();
    startup.StartupInfo.hStdError = errChild.get();
    startup.lpAttributeList = attributes;
    // The program is passed as the application name, so CreateProcessW does not search for it. It
    // is also the quoted first token of the command line, which the child sees as its own name.
    const std::wstring program = Wide(options.program);
    std::wstring line;
    AppendQuoted(line, program);
    for (const std::string& argument : options.arguments) {
        line += L' ';
        AppendQuoted(line, Wide(argument));
    }
    PROCESS_INFORMATION started{};
    // CREATE_SUSPENDED keeps the child from running any code until it is in the job, so no limit
    // comes late. A null environment means the child inherits this process's environment.
    const BOOL ok = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                     CREATE_SUSPENDED | CREATE_NO_WINDOW |
                                         CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                                     nullptr, nullptr, &startup.StartupInfo, &started);
    // The error is read before DeleteProcThreadAttributeList can overwrite it.
    const DWORD startFailure = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!ok) {
        result.startError =
            "cannot run " + options.program + ": error " + std::to_string(startFailure);
        return result;
    }
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    Inbox inbox;  // before the guard: the readers it joins write into it
    RunGuard guard;
    guard.process = process.get();
    guard.job = job.get();
    // On failure the guard still waits for the terminated process. There are no readers to join
    // yet.
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
        result.startError = "cannot cap the child: error " + std::to_string(::GetLastError());
        ::TerminateProcess(process.get(), 1);
        return result;
    }
    ::ResumeThread(thread.get());
    // Without closing the parent's copies of the child's ends, the readers would never see the end
    // of their pipes. With HeldOpen, inParent stays open until this function returns.
    inChild.reset();
    outChild.reset();
    errChild.reset();
    if (options.input == ChildInput::Empty) {
        inParent.reset();
    }
    guard.readers[0] = std::thread(ReadInto, outParent.get(), ChildStream::Output, std::ref(inbox));
    guard.readers[1] = std::thread(ReadInto, errParent.get(), ChildStream::Error, std::ref(inbox));

    ChildOutput kept(options.caps.maxOutputBytes, onLine);
    bool streamEnded[2] = {false, false};
    bool processEnded = false;
    const bool hasDeadline = options.caps.wallTime.count() > 0;
    const auto deadline = start + options.caps.wallTime;
    // The result stays Exited unless a break below sets another ending.
    result.end = ChildEnd::Exited;
    while (!(processEnded && streamEnded[0] && streamEnded[1])) {
        DWORD timeout = INFINITE;
        if (hasDeadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                result.end = ChildEnd::WallTimeCap;
                break;
            }
            // duration_cast rounds toward zero, so 1.6 ms left becomes 1. The added millisecond
            // keeps the wait from ending just before the deadline.
            timeout = DWORD(left.count() + 1);
        }
        HANDLE waits[3] = {inbox.ready.get(), process.get(), nullptr};
        // Once the process has ended, its handle is left out of the wait. It stays signalled and
        // would otherwise wake every wait at once. The cancel's event then takes the next slot.
        DWORD count = processEnded ? 1 : 2;
        if (cancel != nullptr && cancel->waker().event != nullptr) {
            waits[count++] = cancel->waker().event;
        }
        const DWORD woke = ::WaitForMultipleObjects(count, waits, FALSE, timeout);
        // A failed wait also ends the run as Cancelled. The flag is checked after every wake,
        // whichever handle woke it.
        if (woke == WAIT_FAILED || (cancel != nullptr && cancel->cancelled())) {
            result.end = ChildEnd::Cancelled;
            break;
        }
        // When the inbox and the process are signalled together, the lowest index wins, so the
        // process's end is seen on the next round, because its handle stays signalled. Ending the
        // job closes the descendants' pipe copies, so the readers reach their end.
        if (!processEnded && woke == WAIT_OBJECT_0 + 1) {
            processEnded = true;
            ::TerminateJobObject(job.get(), 0);  // what it started, and their copies of the pipes
        }
        // The pieces are taken under the lock but handled outside it, so the sink never blocks the
        // readers.
        std::vector<std::pair<ChildStream, std::string>> pieces;
        bool ended[2];
        {
            std::lock_guard<std::mutex> hold(inbox.lock);
            pieces.swap(inbox.pieces);
            ended[0] = inbox.ended[0];
            ended[1] = inbox.ended[1];
        }
        bool overCap = false;
        for (const auto& [stream, bytes] : pieces) {
            // Once one Add fails, the short-circuit stops the rest of this round's pieces from
            // being added.
            overCap = overCap || !kept.Add(stream, bytes);
        }
        if (overCap) {
            result.end = ChildEnd::OutputCap;
            break;
        }
        // End runs once per stream, and only after that stream's pieces from this round were
        // added.
        for (int s = 0; s < 2; ++s) {
            if (ended[s] && !streamEnded[s]) {
                streamEnded[s] = true;
                kept.End(s == 0 ? ChildStream::Output : ChildStream::Error);
            }
        }
    }
    ::TerminateJobObject(job.get(), 1);
    ::WaitForSingleObject(process.get(), INFINITE);
    // The join happens here rather than in the guard, so every piece the readers handed over is in
    // the inbox. Adding it past the output cap has no further effect on the ending.
    if (result.end != ChildEnd::Exited) {
        // What the child wrote before it was ended and nobody read yet, for the sink too: a
        // child that reported as it went has said what it did. Its pipes end with the job.
        for (std::thread& reader : guard.readers) {
            reader.join();
        }
        std::lock_guard<std::mutex> hold(inbox.lock);
        for (const auto& [stream, bytes] : inbox.pieces) {
            kept.Add(stream, bytes);
        }
        inbox.pieces.clear();
    }
    bool memoryMet = false, cpuMet = false;
    LimitsMet(port.get(), memoryMet, cpuMet);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
    if (::QueryInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &used,
                                    sizeof used, nullptr)) {
        result.peakMemoryBytes = used.PeakProcessMemoryUsed;
    }
    FILETIME created, exited, kernel, user;
    if (::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) {
        result.cpuSeconds = Seconds(kernel) + Seconds(user);
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.output = kept.TakeOutput();
    result.errorTail = kept.TakeErrorTail();
    // An ending other than Exited leaves exitStatus at -1 and signal at 0.
    if (result.end != ChildEnd::Exited) {
        return result;
    }
    // CPU time is checked first. The memory limit counts only with a non-zero code, because a
    // child whose allocation failed may still exit cleanly.
    if (cpuMet) {
        result.end = ChildEnd::CpuTimeCap;
    } else if (memoryMet && code != 0) {
        result.end = ChildEnd::MemoryCap;
    } else if (code >= 0xC0000000u) {  // an exception's status: the crash of a child
        result.end = ChildEnd::Signalled;
        result.signal = int(code);
    } else {
        result.exitStatus = int(code);
    }
    return result;
}

std::string ProgramBesideThisOne(std::string_view name) {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        // A full buffer means the path was cut short. The buffer then doubles (260, 520, 1040, and
        // so on) until the path fits.
        const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
        if (n == 0) {
            return {};
        }
        if (n < self.size()) {
            self.resize(n);
            break;
        }
        self.resize(self.size() * 2);
    }
    // Either separator is accepted as the folder's end.
    const std::size_t slash = self.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return {};
    }
    return Narrow(self.substr(0, slash + 1)) + std::string(name);
}

}  // namespace varneth::platform
