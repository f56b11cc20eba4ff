/*
 * Starts the tool with posix_spawn with its three standard streams on pipes, then reads standard
 * output and standard error together with poll until both end or 20 seconds pass, killing the
 * child at the deadline. The write end of its standard input stays open in the parent until the
 * child is reaped, so the child never sees end of input. wait4 then gives the exit status and the
 * peak memory.
 */
#include "tool_run.h"

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

extern char** environ;

namespace varneth::pack {

ToolRun RunTool(const std::vector<std::string>& args) {
    int out[2], err[2], in[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    std::string tool = VARNETH_PACK_TOOL;
    argv.push_back(tool.data());
    // argv needs writable char pointers, so the arguments are copied and those copies' buffers are
    // used; they must outlive the spawn call.
    std::vector<std::string> copy = args;
    for (std::string& arg : copy) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the child's ends here leaves the child as the only holder, so each read pipe reaches
    // end of file once it exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ToolRun run;
    if (spawned == 0) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* sinks[2] = {&run.out, &run.err};
        int open = 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (open > 0 && std::chrono::steady_clock::now() < deadline) {
            if (poll(fds, 2, 200) <= 0) {
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                    char buffer[4096];
                    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                    // Zero is end of file; setting the descriptor to -1 makes poll skip it from
                    // then on.
                    if (n <= 0) {
                        fds[i].fd = -1;
                        --open;
                    } else {
                        sinks[i]->append(buffer, std::size_t(n));
                    }
                }
            }
        }
        if (open > 0) {
            kill(pid, SIGKILL);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.maxRssKb = usage.ru_maxrss;
        // A child ended by a signal, the SIGKILL above included, reports -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return run;
}

}  // namespace varneth::pack
