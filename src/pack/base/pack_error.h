#pragma once
// What can go wrong with a pack, as a value. Every pack operation ends in a result that carries a
// PackError; kind None means success. The detail is for logs and the command line (English,
// UTF-8); the user sees UserMessage(kind), a short Chinese sentence.
#include <atomic>
#include <string>
#include <string_view>

namespace varneth::pack {

enum class PackErrorKind {
    None,
    Encrypted,     // an entry needs a passphrase, which we never ask for
    Damaged,       // damaged or truncated data, a bad header, a failed checksum
    Unsupported,   // not a pack we can read, or a compression method we cannot decode
    LimitReached,  // entries, bytes, depth or expansion ratio beyond the limits
    DiskFull,      // the target's file system ran out of space or a file-size limit
    NoPermission,  // the target folder or a file in it cannot be written
    Cancelled,     // the caller asked to stop
    NotFound,      // the pack or a requested entry does not exist
    Io,            // any other read or write failure
    TooCostly,     // reading it took more memory or time than allowed, or ended the reader
    // The window's own reader, varneth-pack beside the program: not there, or there but unable to
    // run (a library of its own missing, not a program). Never a tool's answer about a pack.
    ReaderMissing,
    ReaderBroken,
};

struct PackError {
    PackErrorKind kind = PackErrorKind::None;
    std::string detail;  // UTF-8, English, for logs and the command line

    [[nodiscard]] bool ok() const { return kind == PackErrorKind::None; }
    bool operator==(const PackError&) const = default;
};

// The Chinese message for the user, UTF-8; empty for None.
std::string_view UserMessage(PackErrorKind kind);

// A caller's cancel flag, raised from any thread; none (nullptr) is never raised.
[[nodiscard]] bool IsCancelled(const std::atomic<bool>* cancel);
PackError CancelledError();

}  // namespace varneth::pack
