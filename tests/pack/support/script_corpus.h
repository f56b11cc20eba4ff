#pragma once
// The script conversion's corpus (tests/pack/support/data), compiled into the test so that a test
// run under wine reads no file outside its own folder: made-up dialogue in both scripts, subtitle
// markup, mixed languages and the characters each script writes in more than one way, and what
// OpenCC 1.1.6 (s2t.json, t2s.json) made of every line, recorded with its command-line tool.
#include <string_view>

namespace varneth::pack::fixtures {

extern const std::string_view kScriptCorpus;
extern const std::string_view kScriptCorpusToTraditional;
extern const std::string_view kScriptCorpusToSimplified;

}  // namespace varneth::pack::fixtures
