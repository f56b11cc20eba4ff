#pragma once
// What the window knows of an extraction that varneth-pack carries out in its child, as the child
// reports it line by line: each file renamed into place, and the entry under way. A child ended
// from outside (a cancel, a cap, a crash) never prints its result, so the user hears from this
// record what is on disk. The one instant the child cannot report, between a file's rename and
// its line, is covered by looking: the files in the plan's folders are noted before the run, and
// a file of the entry under way that is new afterwards was renamed into place in that instant.
// What the child left half-written (its temporary part files) is removed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "pack/plan/extract_result.h"
#include "pack/plan/extraction_plan.h"

namespace varneth::pack {

class ChildExtractionRecord {
  public:
    // Notes the files in the folders the plan writes into: before the child starts.
    explicit ChildExtractionRecord(const pack::ExtractionPlan& plan);

    // One line of the child's standard error; false when it is no news of this record's kind.
    bool Take(std::string_view line);

    [[nodiscard]] const std::vector<pack::WrittenFile>& written() const { return written_; }
    // The entry begun and not yet written, as the progress names it; empty when none.
    [[nodiscard]] const std::string& entryUnderWay() const { return underWayEntry_; }

    // For a child ended from outside: removes the temporary files it left, and returns every
    // file it completed, the one renamed into place just before its end included.
    std::vector<pack::WrittenFile> Settle();

  private:
    struct Seen {
        std::uint64_t size = 0;
        std::uint64_t modified = 0;
        bool operator==(const Seen&) const = default;
    };

    const pack::ExtractionPlan& plan_;
    std::map<std::filesystem::path, Seen> before_;
    std::vector<pack::WrittenFile> written_;
    std::optional<pack::EntryId> underWay_;
    std::string underWayEntry_;
};

// The temporary files a child ended from outside left in `folder` (not in its subfolders).
void RemoveLeftPartsIn(const std::filesystem::path& folder);

}  // namespace varneth::pack
