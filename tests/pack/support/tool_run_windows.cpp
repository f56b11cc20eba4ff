// Windows: the tool started with CreateProcessW, its output read by one thread per pipe, its
// standard input a pipe that stays open (never written, never closed while it runs).
#include <windows.h>
// After windows.h: psapi.h needs its types.
#include <psapi.h>

#include <string>
#include <thread>

#include "pack/system/utf8_path.h"
#include "tool_run.h"

namespace varneth::pack {
namespace {

// One argument quoted as the C runtime splits a command line back into arguments.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The build on Linux names the tool by its Unix path; wine shows the Unix root as drive Z:.
std::wstring ToolPath() {
    const std::string tool = VARNETH_PACK_TOOL;
    return PathFromUtf8(tool.starts_with("/") ? "Z:" + tool : tool).native();
}

void Drain(HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        sink.append(buffer, n);
    }
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0) ||
        !CreatePipe(&outRead, &outWrite, &inherit, 0) ||
        !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        return {};
    }
    // The child inherits only its own ends.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    const std::wstring tool = ToolPath();
    std::wstring commandLine = Quoted(tool);
    for (const std::string& arg : args) {
        commandLine += L" " + Quoted(PathFromUtf8(arg).native());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    const DWORD startError = started ? 0 : GetLastError();
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    ToolRun run;
    if (started) {
        std::thread out(Drain, outRead, std::ref(run.out));
        std::thread err(Drain, errRead, std::ref(run.err));
        if (WaitForSingleObject(process.hProcess, 20'000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        out.join();
        err.join();
        DWORD code = 0;
        run.status = GetExitCodeProcess(process.hProcess, &code) ? int(code) : -1;
        PROCESS_MEMORY_COUNTERS memory{};
        if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
            run.maxRssKb = long(memory.PeakWorkingSetSize / 1024);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        // Under wine a start fails now and then, within milliseconds: the code says why.
        run.err = "the tool did not start: CreateProcessW failed with error " +
                  std::to_string(startError);
    }
    CloseHandle(inWrite);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

}  // namespace varneth::pack
