#pragma once
// A name's parts: the last part of a path, and its extension. Entry paths use '/' and sometimes
// '\' between their parts; an extension is the part of the last part after its last dot, and a
// dot that starts the last part starts a name (".hidden"), not an extension. Extensions are
// compared in any case. Every helper that takes a name apart is here, so that the window, the
// plan and the run agree on what a name's extension is.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace varneth::pack {

// The last part of a path ("inner.zip/a.srt" gives "a.srt"); separators at its end are passed over.
std::string_view LastPart(std::string_view path);

// "a.ASS" gives "ASS", as written; empty when there is none.
std::string_view ExtensionOf(std::string_view path);

// The path without the dot and extension of its last part ("dir/a.srt" gives "dir/a").
std::string_view WithoutExtension(std::string_view path);

// The path with `extension` (without its dot) in place of its own; unchanged when it has none or
// when `extension` is empty.
std::string WithExtension(std::string_view path, std::string_view extension);

// Whether the path's extension is one of `extensions` (lower case, without the dot), in any case.
bool HasExtensionAmong(std::string_view path, std::span<const std::string_view> extensions);
bool HasExtensionAmong(std::string_view path, std::initializer_list<std::string_view> extensions);

// Names in the order a person reads them: a run of digits counts as its number ("E2" before
// "E10", "E02" beside "E2"), everything else byte by byte. Names that read alike keep their plain
// order, so that the order is total and the same on every run.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace varneth::pack
