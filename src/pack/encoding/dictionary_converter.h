#pragma once
// Simplified and traditional Chinese converted as OpenCC converts them, with OpenCC's own
// dictionaries in their text form (phrase_dictionary.h): for Windows, where OpenCC cannot be
// built. It follows the configurations the pack library uses, s2t.json and t2s.json: the text is
// cut into the longest phrases the phrase dictionary knows (runs of other characters between
// them), then each cut converts through the chain, phrases first, then single characters. Tested
// against OpenCC itself over a corpus on Linux. Converting changes nothing in a converter: one
// serves every thread.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pack/encoding/phrase_dictionary.h"
#include "pack/encoding/text_types.h"

namespace varneth::pack {

class DictionaryConverter {
  public:
    // The dictionaries `change` needs, from their text files in `folder`; nullptr, with the
    // reason in `error`, when one cannot be loaded. `change` must not be Keep.
    static std::unique_ptr<DictionaryConverter> Load(const std::filesystem::path& folder,
                                                     ScriptChange change, std::string& error);

    // Appends `utf8` converted to `out`; `utf8` must be well-formed.
    void Convert(std::string_view utf8, std::string& out) const;

  private:
    // One step of the chain: a match in the first dictionary that has one wins.
    using Group = std::vector<const PhraseDictionary*>;

    void ConvertCut(std::string_view cut, std::string& out) const;

    std::vector<std::unique_ptr<PhraseDictionary>> dictionaries_;
    const PhraseDictionary* segmentation_ = nullptr;
    std::vector<Group> chain_;
};

}  // namespace varneth::pack
