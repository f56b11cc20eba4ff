/*
 * FirstProblem reports the listing's own error first, and otherwise the first failing entry's
 * error with that entry's path in front. Find binary-searches the entries, so it relies on their
 * order by id. The name functions map each enum to its command-line spelling. ParseNamesEncoding
 * also takes common aliases in any ASCII case.
 */
#include "pack/base/pack_entry.h"

#include <algorithm>

#include "text/ascii.h"

namespace varneth::pack {

PackError PackListing::FirstProblem() const {
    if (!error.ok()) {
        return error;
    }
    for (const PackEntry& entry : entries) {
        if (!entry.error.ok()) {
            // The kind stays the entry's own; the detail gets its path in front, as in "inner.zip:
            // <detail>".
            return {entry.error.kind, entry.path + ": " + entry.error.detail};
        }
    }
    return {};
}

const PackEntry* PackListing::Find(const EntryId& id) const {
    // Entries are listed in walk order, which is the order of their ids.
    const auto found =
        std::lower_bound(entries.begin(), entries.end(), id,
                         [](const PackEntry& e, const EntryId& i) { return e.id < i; });
    // lower_bound stops at the first id not below `id`. For {3, 1} missing, that is {3, 2}, which
    // differs, so the result is null.
    return found != entries.end() && found->id == id ? &*found : nullptr;
}

std::string_view EntryKindName(EntryKind kind) {
    switch (kind) {
        case EntryKind::File:
            return "file";
        case EntryKind::Folder:
            return "folder";
        case EntryKind::Link:
            return "link";
        case EntryKind::Other:
            return "other";
    }
    // Reached only by a value outside the named enumerators.
    return "other";
}

std::string_view NamesEncodingName(NamesEncoding encoding) {
    switch (encoding) {
        case NamesEncoding::Auto:
            return "auto";
        case NamesEncoding::Utf8:
            return "utf-8";
        case NamesEncoding::Gb18030:
            return "gb18030";
        case NamesEncoding::Big5:
            return "big5";
        case NamesEncoding::Cp437:
            return "cp437";
    }
    return "auto";
}

bool ParseNamesEncoding(std::string_view name, NamesEncoding& out) {
    // Lowered ASCII letters only, so "UTF-8" and "Utf8" both match "utf-8"; on false, `out` keeps
    // whatever it held.
    const std::string lower = text::AsciiLower(name);
    if (lower == "auto") {
        out = NamesEncoding::Auto;
    } else if (lower == "utf-8" || lower == "utf8") {
        out = NamesEncoding::Utf8;
    } else if (lower == "gb18030" || lower == "gbk" || lower == "gb2312" || lower == "cp936") {
        out = NamesEncoding::Gb18030;
    } else if (lower == "big5" || lower == "cp950") {
        out = NamesEncoding::Big5;
    } else if (lower == "cp437" || lower == "ibm437") {
        out = NamesEncoding::Cp437;
    } else {
        return false;
    }
    return true;
}

}  // namespace varneth::pack
