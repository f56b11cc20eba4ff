/*
 * Reads one command's arguments left to right into a Parsed value: a known option takes the next
 * argument as its value, a known flag is kept, any other word starting with "--" is an error, and
 * the rest are files up to the count given. The first error found stops the reading and is kept in
 * `error`.
 */
#include "arguments.h"

#include <algorithm>
#include <cstdio>

#include "pack/base/exit_status.h"

namespace varneth::pack::tool {

bool Parsed::has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<std::string> Parsed::value(std::string_view name) const {
    std::optional<std::string> last;
    for (const auto& [key, value] : options) {
        if (key == name) {
            // Keeps overwriting, so a repeated option yields its last value; nullopt when it was
            // never given.
            last = value;
        }
    }
    return last;
}

Parsed Parse(const std::vector<std::string>& args, const std::vector<std::string_view>& withValue,
             const std::vector<std::string_view>& flags, std::size_t files) {
    Parsed out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (std::find(withValue.begin(), withValue.end(), arg) != withValue.end()) {
            if (i + 1 >= args.size()) {
                out.error = arg + " needs a value";
                return out;
            }
            out.options.emplace_back(arg, args[++i]);
        } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            out.flags.push_back(arg);
        } else if (arg.starts_with("--")) {
            out.error = "unknown option " + arg;
            return out;
        } else if (out.files.size() >= files) {
            out.error = files == 1 ? "more than one file given" : "too many files given";
            return out;
        } else {
            out.files.push_back(arg);
        }
    }
    if (out.files.size() < files) {
        out.error = out.files.empty() ? "no file given" : "a file is missing";
    } else if (!out.files.empty()) {
        out.file = out.files.front();
    }
    return out;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "varneth-pack: %s (see varneth-pack --help)\n", message.c_str());
    return kUsageStatus;
}

int Fail(const PackError& error) {
    std::fprintf(stderr, "varneth-pack: %s: %s\n", std::string(UserMessage(error.kind)).c_str(),
                 error.detail.c_str());
    return ExitStatus(error.kind);
}

}  // namespace varneth::pack::tool
