/*
 * On POSIX, streams already carry bytes as written, SIGXCPU can be ignored, and fork plus exec
 * starts the copy.
 */
#include <unistd.h>

#include <csignal>

#include "child_helper_platform.h"

void UseBinaryStreams() {}

void IgnoreCpuLimitWarning() {
    std::signal(SIGXCPU, SIG_IGN);
}

void StartInBackground(const char* self, const char* mode) {
    if (::fork() == 0) {
        ::execl(self, self, mode, static_cast<char*>(nullptr));
        // Exits with 127 if exec fails; _exit skips the forked copy's atexit handlers and stdio
        // flushing.
        _exit(127);
    }
}
