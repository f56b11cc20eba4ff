#include "pack/names_encoding.h"

#include <iconv.h>
#include <uchardet.h>

#include <cerrno>
#include <memory>

namespace varneth::pack {
namespace {

const char* IconvName(NamesEncoding encoding) {
    switch (encoding) {
        case NamesEncoding::Gb18030:
            return "GB18030";
        case NamesEncoding::Big5:
            return "BIG5";
        case NamesEncoding::Cp437:
            return "CP437";
        default:
            return "UTF-8";
    }
}

class Iconv {
  public:
    explicit Iconv(const char* from) : cd_(iconv_open("UTF-8", from)) {}
    ~Iconv() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    [[nodiscard]] bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Decodes `raw`; an undefined or cut sequence becomes U+FFFD (one byte skipped) and clears
    // `exact`.
    std::string Decode(std::string_view raw, bool& exact) {
        std::string out;
        if (!valid()) {
            exact = false;
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(raw.data());
        std::size_t inLeft = raw.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, std::size_t(outPtr - buffer));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                exact = false;
                out += "\xEF\xBF\xBD";
                ++in;
                --inLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

  private:
    iconv_t cd_;
};

bool DecodesCleanly(const std::vector<std::string>& names, NamesEncoding encoding) {
    Iconv iconv(IconvName(encoding));
    bool exact = true;
    for (const std::string& name : names) {
        iconv.Decode(name, exact);
        if (!exact) {
            return false;
        }
    }
    return true;
}

std::string AskUchardet(const std::vector<std::string>& names) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    for (const std::string& name : names) {
        uchardet_handle_data(detector.get(), name.data(), name.size());
        uchardet_handle_data(detector.get(), "\n", 1);
    }
    uchardet_data_end(detector.get());
    std::string charset = uchardet_get_charset(detector.get());
    for (char& c : charset) {
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return charset;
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

bool IsUtf8Name(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        unsigned min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            more = 1, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, min = 0x10000;
        } else {
            return false;
        }
        if (i + std::size_t(more) >= bytes.size()) {
            return false;
        }
        unsigned code = b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (c & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += std::size_t(more) + 1;
    }
    return true;
}

// Detection, over the names that are not UTF-8 together: uchardet's answer is taken when it names
// a Chinese encoding that decodes every name cleanly (it weighs character frequencies, which tell
// GB18030 from Big5 where the bytes cannot). Otherwise the bytes decide: a lead byte Big5 lacks
// means GB18030, a trail byte below 0x7F after a Big5 lead means Big5, pairs mostly in the common
// double-byte range mean GB18030 (most packs with legacy names come from simplified Chinese
// systems). Names that are none of these are CP437, zip's own default.
NamesEncoding DetectNamesEncoding(const std::vector<std::string>& rawNames) {
    std::vector<std::string> legacy;
    for (const std::string& name : rawNames) {
        if (!IsUtf8Name(name)) {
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
    if (IsUtf8Name(raw)) {
        return std::string(raw);
    }
    if (encoding == NamesEncoding::Utf8 || encoding == NamesEncoding::Auto) {
        // Without an encoding, each undefined byte becomes U+FFFD.
        std::string out;
        std::size_t i = 0;
        while (i < raw.size()) {
            std::size_t len = 1;
            while (len <= 4 && !IsUtf8Name(raw.substr(i, len))) {
                ++len;
            }
            if (len <= 4 && i + len <= raw.size()) {
                out.append(raw.substr(i, len));
                i += len;
            } else {
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
        return out;
    }
    Iconv iconv(IconvName(encoding));
    bool exact = true;
    return iconv.Decode(raw, exact);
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
    std::string lower(name);
    for (char& c : lower) {
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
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
