/*
 * Maps each FileNote to the short English words shown beside a written file.
 */
#include "pack/plan/extract_result.h"

namespace varneth::pack {

std::string_view NoteText(FileNote note) {
    switch (note) {
        case FileNote::Lossy:
            return "lossy";
        case FileNote::Utf8InsteadOfGb18030:
            return "UTF-8 instead of GB18030";
        case FileNote::Utf8InsteadOfOwn:
            return "UTF-8 instead of its own encoding";
        case FileNote::NotText:
            return "not text, written as it is";
    }
    // A value outside the four named notes gives an empty view.
    return {};
}

}  // namespace varneth::pack
