#pragma once
// A file being extracted: written under a temporary name in its final folder and renamed into
// place only when complete, so a reader of the folder never sees half a subtitle. Until Commit
// succeeds, the destructor removes it: a failure or a cancel leaves nothing behind. Both the
// temporary file and the rename work on the open folder (see TargetFolder), never on a path that
// could be swapped in between.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "pack/base/pack_error.h"
#include "pack/extract/target_folder.h"

namespace varneth::pack {

// The names one run has written, and per wanted name the number to try next: a run of thousands
// of entries with one name finds each free name without counting again from 1. Names that differ
// only in letter case are one name here on every system (see name_case.h): "A.srt" then "a.srt"
// gives "a (2).srt", never the first file replaced, here or once the folder is on Windows.
class FreeNames {
  public:
    [[nodiscard]] int FirstToTry(const std::filesystem::path& wanted) const;
    [[nodiscard]] bool Written(const std::filesystem::path& file) const;
    void Record(const std::filesystem::path& wanted, int n, const std::filesystem::path& file);

  private:
    std::map<std::string, int> next_;  // by FoldedPathKey
    std::set<std::string> written_;    // by FoldedPathKey
};

class PartFile {
  public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates the temporary file in the folder `relativeFolder` of `target`, creating that folder.
    PackError Create(TargetFolder& target, const std::filesystem::path& relativeFolder);
    PackError Write(std::string_view bytes);

    // Renames the file to `wanted` (a path inside the target folder), or to the first free
    // "name (2).ext", "name (3).ext", ... when `wanted` exists and `overwrite` is false, or when
    // this run already wrote it (two entries with one name never overwrite each other). `written`
    // is the name it got; `names` learns it. The last `keptLast` bytes of the name (a language
    // tag with the extension) stay last: the number goes before them (see NumberedName).
    PackError Commit(const std::filesystem::path& wanted, bool overwrite, FreeNames& names,
                     std::filesystem::path& written, std::size_t keptLast = 0);

  private:
    TargetFolder* target_ = nullptr;
    std::filesystem::path relativeFolder_;
    HeldFolder folder_;  // held with the target folder
    native::Handle file_ = native::kNoHandle;
    std::filesystem::path tempName_;  // inside folder_; empty once renamed
};

// The n-th free candidate for `wanted`: n = 1 is `wanted` itself, then "stem (n).ext". With
// `keptLast`, the last bytes of the name that must stay last (".chs.srt" of a name beside a
// video, whose tag players read only there): "stem.n.chs.srt".
std::filesystem::path NumberedName(const std::filesystem::path& wanted, int n,
                                   std::size_t keptLast = 0);

}  // namespace varneth::pack
