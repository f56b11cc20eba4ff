#include "pack/naming/part_name.h"

#include <random>

namespace varneth::pack {

namespace {
// A short hidden name: it fits any folder name length and stays out of the user's way.
constexpr std::string_view kStart = ".varneth-", kEnd = ".part";
constexpr int kRandomLetters = 8;
}  // namespace

std::string NewPartName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(kStart);
    for (int i = 0; i < kRandomLetters; ++i) {
        name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    return name.append(kEnd);
}

bool IsPartName(std::string_view name) {
    return name.size() == kStart.size() + kRandomLetters + kEnd.size() &&
           name.starts_with(kStart) && name.ends_with(kEnd);
}

}  // namespace varneth::pack
