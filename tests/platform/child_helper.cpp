// A child for the capped-child tests, doing one thing its first argument names: "exit N" writes
// two lines to each stream and exits with N; "allocate" takes memory until refused, then exits
// with 42; "spin" burns CPU, "deaf-spin" too with the CPU limit's warning ignored; "read" waits on
// its input until it ends; "flood" writes without end; "started-read" says "started", then reads as
// "read" does; "leave-behind" starts a copy of itself that sleeps on holding the output, says
// "started" and exits; "report-then-read PORT" writes 2000 numbered lines to standard error, one
// write each, then connects to the loopback PORT to say so and reads as "read" does.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <string_view>

#include "child_helper_platform.h"
#include "support/loopback_socket.h"

int main(int argc, char** argv) {
    UseBinaryStreams();
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc > 2) {
        std::fputs("first out\nsecond out\n", stdout);
        std::fputs("first err\nsecond err", stderr);
        return std::atoi(argv[2]);
    }
    if (mode == "allocate") {
        constexpr std::size_t kPiece = 8u << 20;
        for (std::size_t taken = 0;; taken += kPiece) {
            void* piece = std::malloc(kPiece);
            if (piece == nullptr) {
                // Says how much it got, in MiB, so that the test can hold the cap to it.
                char said[32];
                const int n = std::snprintf(said, sizeof said, "%zu\n", taken >> 20);
                [[maybe_unused]] const auto w = ::write(1, said, std::size_t(n));
                _exit(42);  // no leak report: the pieces are kept on purpose
            }
            std::memset(piece, 1, kPiece);  // touched, so that it counts as resident
        }
    }
    if (mode == "deaf-spin") {
        IgnoreCpuLimitWarning();
    }
    if (mode == "spin" || mode == "deaf-spin") {
        volatile unsigned long long n = 0;
        for (;;) {
            n = n + 1;
        }
    }
    if (mode == "started-read") {
        std::fputs("started\n", stdout);
        std::fflush(stdout);
    }
    if (mode == "report-then-read" && argc > 2) {
        for (int i = 0; i < 2000; ++i) {
            const std::string line = "line " + std::to_string(i) + "\n";
            const auto n = ::write(2, line.data(), unsigned(line.size()));
            if (n < 0 || std::size_t(n) != line.size()) {
                return 1;
            }
        }
        // The parent waits on its listening socket for this connection: all lines are written.
        if (!varneth::testing::ConnectToLoopback(std::atoi(argv[2])).valid()) {
            return 1;
        }
    }
    if (mode == "read" || mode == "started-read" || mode == "report-then-read") {
        char byte;
        while (::read(0, &byte, 1) > 0) {
        }
        return 0;
    }
    if (mode == "flood") {
        static char line[4096];
        std::memset(line, 'x', sizeof line - 1);
        line[sizeof line - 2] = '\n';
        for (;;) {
            if (std::fputs(line, stdout) < 0) {
                return 1;
            }
        }
    }
    if (mode == "leave-behind") {
        StartInBackground(argv[0], "sleep");
        std::fputs("started\n", stdout);
        return 0;
    }
    if (mode == "sleep") {
        std::promise<void>().get_future().wait();  // never kept: lives until the parent ends it
        return 0;
    }
    return 2;
}
