#include "pack/archive/names_encoding.h"

#include <uchardet.h>

#include <memory>

#include "pack/encoding/encoding_converter.h"
#include "pack/encoding/utf8_validity.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

const char* ConverterName(NamesEncoding encoding) {
    switch (encoding) {
        case NamesEncoding::Gb18030:
            return "GB18030";
        case NamesEncoding::Big5:
            return "windows-950";
        case NamesEncoding::Cp437:
            return "ibm-437";
        default:
            return "UTF-8";
    }
}

bool DecodesCleanly(const std::vector<std::string>& names, NamesEncoding encoding) {
    EncodingConverter converter(ConverterName(encoding));
    bool exact = converter.valid();
    for (const std::string& name : names) {
        if (!exact) {
            break;
        }
        (void)converter.DecodeToUtf8(name, exact);
    }
    return exact;
}

std::string AskUchardet(const std::vector<std::string>& names) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    for (const std::string& name : names) {
        uchardet_handle_data(detector.get(), name.data(), name.size());
        uchardet_handle_data(detector.get(), "\n", 1);
    }
    uchardet_data_end(detector.get());
    return text::AsciiUpper(uchardet_get_charset(detector.get()));
}

// Double-byte pairs of the legacy names, counted by what they can only be in one code page.
struct PairCounts {
    int pairs = 0;
    int common = 0;    // both bytes 0xA1 and up: GB2312's frequent range (and most of Big5's)
    int big5Only = 0;  // a trail byte 0x40..0x7E after a Big5 lead: frequent in Big5, rare in GBK
    int gbkOnly = 0;   // a lead byte 0x81..0xA0: impossible in Big5
};

PairCounts CountPairs(const std::vector<std::string>& names) {
    PairCounts counts;
    for (const std::string& name : names) {
        for (std::size_t i = 0; i + 1 < name.size(); ++i) {
            const auto lead = static_cast<unsigned char>(name[i]);
            const auto trail = static_cast<unsigned char>(name[i + 1]);
            if (lead < 0x81) {
                continue;
            }
            ++counts.pairs;
            counts.common += lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 ? 1 : 0;
            counts.big5Only += lead >= 0xA1 && lead <= 0xF9 && trail >= 0x40 && trail <= 0x7E;
            counts.gbkOnly += lead <= 0xA0 ? 1 : 0;
            ++i;
        }
    }
    return counts;
}

}  // namespace

// Detection, over the names that are not UTF-8 together: uchardet's answer is taken when it names
// a Chinese encoding that decodes every name cleanly (it weighs character frequencies, which tell
// GB18030 from Big5 where the bytes cannot). Otherwise the bytes decide: a lead byte Big5 lacks
// means GB18030, a trail byte below 0x7F after a Big5 lead means Big5, pairs mostly in the common
// double-byte range mean GB18030 (most packs with legacy names come from simplified Chinese
// systems). Names that are none of these are CP437, zip's own default.
NamesEncoding DetectNamesEncoding(const std::vector<std::string>& rawNames) {
    std::vector<std::string> legacy;
    for (const std::string& name : rawNames) {
        if (!IsValidUtf8(name)) {
            legacy.push_back(name);
        }
    }
    if (legacy.empty()) {
        return NamesEncoding::Utf8;
    }
    const bool gbClean = DecodesCleanly(legacy, NamesEncoding::Gb18030);
    const bool big5Clean = DecodesCleanly(legacy, NamesEncoding::Big5);
    const std::string guess = AskUchardet(legacy);
    if (guess == "BIG5" && big5Clean) {
        return NamesEncoding::Big5;
    }
    if ((guess == "GB18030" || guess == "GB2312" || guess == "GBK") && gbClean) {
        return NamesEncoding::Gb18030;
    }
    const PairCounts counts = CountPairs(legacy);
    if (counts.gbkOnly > 0 && gbClean) {
        return NamesEncoding::Gb18030;
    }
    if (counts.big5Only > 0 && big5Clean) {
        return NamesEncoding::Big5;
    }
    if (counts.pairs > 0 && counts.common * 2 >= counts.pairs && gbClean) {
        return NamesEncoding::Gb18030;
    }
    return NamesEncoding::Cp437;
}

std::string DecodeName(std::string_view raw, NamesEncoding encoding) {
    if (IsValidUtf8(raw)) {
        return std::string(raw);
    }
    bool exact = true;
    if (encoding == NamesEncoding::Utf8 || encoding == NamesEncoding::Auto) {
        return RepairUtf8(raw, exact);  // without an encoding, bad bytes become U+FFFD
    }
    EncodingConverter converter(ConverterName(encoding));
    return converter.DecodeToUtf8(raw, exact);
}

}  // namespace varneth::pack
