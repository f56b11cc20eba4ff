#pragma once
// HTML's character references as WebVTT and SRT files carry them: the six names the formats use
// ("&amp;", "&lt;", "&gt;", "&nbsp;", "&lrm;", "&rlm;") and numeric ones, "&#8212;" and "&#x2014;".
#include <string>
#include <string_view>

namespace varneth::pack {

// When `text` starts with a reference, appends what it stands for as UTF-8 and returns its
// length; otherwise 0 and nothing appended. A number that names no character (zero, a
// surrogate, beyond U+10FFFF, a control other than tab) is no reference and stays as text.
std::size_t AppendReference(std::string_view text, std::string& out);

}  // namespace varneth::pack
