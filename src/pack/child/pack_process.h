#pragma once
// The window's way into packs: each operation runs varneth-pack in a capped child process and
// reads its answer (JSON on standard output, a typed exit status). A pack that the reading
// library cannot cope with then ends the child, never the program, and the program itself links
// none of the pack libraries. A cap reached, or a child ended by a signal, is PackErrorKind
// TooCostly: "字幕包太复杂或已损坏，已停止读取".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/base/exit_status.h"
#include "pack/base/pack_error.h"
#include "pack/child/pack_child_caps.h"
#include "platform/child_process.h"

namespace varneth::pack {

// How to run the tool: where it is (empty: beside the running program) and its caps.
struct PackToolRun {
    std::string tool;
    platform::ChildCaps caps = PackLookCaps();
};

struct PackToolResult {
    platform::ChildResult child;
    pack::PackError error;  // None when the tool ran and succeeded
};

// Runs `varneth-pack ARGUMENTS...` under the caps; standard error lines (progress, messages) go
// to `onLine` as they come.
PackToolResult RunPackTool(const std::vector<std::string>& arguments, const PackToolRun& run,
                           const platform::ChildCancel* cancel = nullptr,
                           const platform::ChildLineSink& onLine = {});

// What a finished run means for the user: the tool's exit status read back as its kind; a cap,
// a signal, a crash, or a failure the tool did not explain (a library that exited the process)
// as TooCostly; a tool the system could not load as ReaderBroken; a tool that did not start as
// Io (RunPackTool tells ReaderMissing from ReaderBroken there). The detail is English.
pack::PackError ErrorOfToolRun(const platform::ChildResult& child);

struct PackToolEntry {
    std::string path;  // UTF-8, '/' between folders and nested packs, as the tool lists it
    std::uint64_t size = 0;
    bool encrypted = false;
    bool subtitle = false;
    bool nestedPack = false;
    std::string kind;  // "file", "folder", "link" or "other"
    std::string namesEncoding;
};

struct PackToolListing {
    std::vector<PackToolEntry> entries;  // in the pack's order; entries read before an error stay
    std::string namesEncoding;           // the one used for the pack's names
    pack::PackError error;
};

// `varneth-pack list --json`; `namesEncoding` is "auto" or one the tool accepts.
PackToolListing ListPackInChild(const std::string& pack, const PackToolRun& run,
                                const platform::ChildCancel* cancel = nullptr,
                                std::string_view namesEncoding = "auto");

// Reads the tool's listing JSON; false when it is not one.
bool ParsePackToolListing(std::string_view json, PackToolListing& out);

}  // namespace varneth::pack
