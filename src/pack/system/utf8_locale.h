#pragma once
#include <string>

namespace varneth::pack {

// Makes this thread's locale the one in which libarchive hands names out as UTF-8 or as their
// raw bytes, for its lifetime, and restores the previous one: C.UTF-8 on Linux, the "C" locale on
// Windows (utf8_locale_posix.cpp, utf8_locale_windows.cpp).
class Utf8LocaleScope {
  public:
    Utf8LocaleScope();
    ~Utf8LocaleScope();
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

  private:
    // Each system's side uses its own fields.
    [[maybe_unused]] void* previous_ = nullptr;  // Linux: the locale_t to restore
    std::string previousName_;  // Windows: the thread's locale to restore, when it was not "C"
    [[maybe_unused]] int previousMode_ = 0;  // Windows: whether the thread had its own locale
};

}  // namespace varneth::pack
