// Script conversion where OpenCC is not built (Windows): our DictionaryConverter over OpenCC's
// dictionaries, which the build writes as text into a folder "opencc" beside the program.
#include <windows.h>

#include <memory>
#include <string>

#include "pack/encoding/dictionary_converter.h"
#include "pack/encoding/script_converter.h"

namespace varneth::pack {
namespace {

// The folder the running program's file is in, as Windows names it (UTF-16: any folder name).
std::filesystem::path ProgramFolder() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
        if (length == 0)
            return {};
        if (length < self.size()) {
            self.resize(length);
            return std::filesystem::path(self).parent_path();
        }
        self.resize(self.size() * 2);  // a long path: the name was cut
    }
}

// One direction's converter, loaded on first use (about a megabyte of text for simplified to
// traditional), or why it could not be.
struct LoadedConverter {
    std::unique_ptr<DictionaryConverter> converter;
    std::string error;

    explicit LoadedConverter(ScriptChange change) {
        const std::filesystem::path folder = ProgramFolder() / "opencc";
        converter = DictionaryConverter::Load(folder, change, error);
        if (!converter)
            error = "cannot load the script conversion's dictionaries: " + error;
    }
};

}  // namespace

PackError ConvertScriptRun(std::string_view run, ScriptChange change, std::string& out) {
    const LoadedConverter& loaded = [change]() -> const LoadedConverter& {
        if (change == ScriptChange::ToTraditional) {
            static const LoadedConverter toTraditional(ScriptChange::ToTraditional);
            return toTraditional;
        }
        static const LoadedConverter toSimplified(ScriptChange::ToSimplified);
        return toSimplified;
    }();
    if (!loaded.converter)
        return {PackErrorKind::Unsupported, loaded.error};
    loaded.converter->Convert(run, out);
    return {};
}

}  // namespace varneth::pack
