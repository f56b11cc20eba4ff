#pragma once
// The program builds addresses by joining a base (the site's, Douban's) with a path taken from a
// list row or cut from a page. Such a path is the site's text, not ours: one that does not start
// with "/" goes on naming the host ("@evil.example/" makes "http://<site>@evil.example/", whose
// host is evil.example). Nothing is opened or fetched at a joined address that left its host.
#include <optional>

#include "text/text.h"

namespace varneth {

// `base` followed by `path`, or nothing when the result's host and port are not the base's. An
// empty path and any path starting with "/" keep the host.
std::optional<Text> JoinOnHost(const Text& base, const Text& path);

// What the user is told when a joined address left its host.
inline constexpr char kInvalidLinkMessageUtf8[] = "链接地址无效";

}  // namespace varneth
