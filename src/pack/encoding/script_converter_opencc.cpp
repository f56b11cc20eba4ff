// Script conversion through OpenCC, the well-kept library, where it is built.
#include <opencc/opencc.h>

#include "pack/encoding/script_converter.h"

namespace varneth::pack {
namespace {

// Owns one OpenCC converter. Converting does not change it, and its maintainers test one
// converter on several threads at once: no lock, so that a preview never waits while an
// extraction converts a long file.
class OpenccConverter {
  public:
    explicit OpenccConverter(const char* config) : handle_(opencc_open(config)) {
        if (!valid()) {
            const char* why = opencc_error();
            error_ = std::string("cannot load the OpenCC conversion ") + config + ": " +
                     (why != nullptr ? why : "unknown error");
        }
    }
    ~OpenccConverter() {
        if (valid())
            opencc_close(handle_);
    }
    OpenccConverter(const OpenccConverter&) = delete;
    OpenccConverter& operator=(const OpenccConverter&) = delete;

    [[nodiscard]] bool valid() const { return handle_ != reinterpret_cast<opencc_t>(-1); }

    PackError Convert(std::string_view run, std::string& out) const {
        if (!valid())
            return {PackErrorKind::Unsupported, error_};
        char* converted = opencc_convert_utf8(handle_, run.data(), run.size());
        if (converted == nullptr || converted == reinterpret_cast<char*>(-1)) {
            const char* why = opencc_error();
            return {PackErrorKind::Unsupported,
                    std::string("OpenCC failed: ") + (why != nullptr ? why : "")};
        }
        out.append(converted);
        opencc_convert_utf8_free(converted);
        return {};
    }

  private:
    opencc_t handle_;
    std::string error_;
};

}  // namespace

PackError ConvertScriptRun(std::string_view run, ScriptChange change, std::string& out) {
    if (change == ScriptChange::ToTraditional) {
        static const OpenccConverter toTraditional(OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
        return toTraditional.Convert(run, out);
    }
    static const OpenccConverter toSimplified(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    return toSimplified.Convert(run, out);
}

}  // namespace varneth::pack
