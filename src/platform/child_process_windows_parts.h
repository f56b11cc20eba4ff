#pragma once
// The pieces of the Windows capped child that are not the run itself: an owned handle, UTF-8 to
// UTF-16 and back for the command line and the program's path, the quoting that the child's C
// runtime undoes, and a pipe with one end for the child to inherit.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace varneth::platform::windows {

class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        reset();
        h_ = std::exchange(other.h_, nullptr);
        return *this;
    }
    [[nodiscard]] HANDLE get() const { return h_; }
    void reset() {
        if (h_ != nullptr) {
            ::CloseHandle(h_);
            h_ = nullptr;
        }
    }

  private:
    HANDLE h_ = nullptr;
};

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// One argument as the child's C runtime splits the command line back (CommandLineToArgvW).
void AppendQuoted(std::wstring& line, const std::wstring& arg);

// A pipe whose child end alone is inheritable; `childReads` says which way it flows.
bool MakePipe(Handle& parentEnd, Handle& childEnd, bool childReads);

}  // namespace varneth::platform::windows
