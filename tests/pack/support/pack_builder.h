#pragma once
// Builds the packs the tests read, at test time, with libarchive's writers (zip, 7z, tar and
// compressed tar), plus a scratch folder that removes itself. Hostile packs are plain data here:
// each test says what it puts in and what must come out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pack/plan/extraction_plan.h"

namespace varneth::pack::testing {

struct Item {
    enum Type { File, Folder, Symlink, Hardlink };
    Item(std::string name_, std::string data_ = {}, Type type_ = File, std::string target_ = {})
        : name(std::move(name_)), data(std::move(data_)), type(type_), target(std::move(target_)) {}
    std::string name;
    std::string data;
    Type type = File;
    std::string target;  // links only
};

struct WriteOptions {
    std::string format = "zip";  // "zip", "7zip", "pax", "ustar"
    std::string filter;          // "", "gzip", "bzip2", "xz"
    std::string options;         // libarchive writer options, e.g. "zip:encryption=zipcrypt"
    std::string passphrase;
};

bool WritePack(const std::filesystem::path& file, const std::vector<Item>& items,
               const WriteOptions& options = {});

// A zip of one entry of `bytes` zeros, written in pieces (never held whole in memory).
bool WriteZerosZip(const std::filesystem::path& file, const std::string& name, std::uint64_t bytes);
// The same with `block` written over and over, the last time cut short.
bool WriteRepeatingZip(const std::filesystem::path& file, const std::string& name,
                       const std::string& block, std::uint64_t bytes);

// A tar of "first.srt" (`first`) whole, then a "second.srt" of 3 MB cut halfway: damage after
// an entry that reads whole.
bool WriteCutTar(const std::filesystem::path& file, const std::string& first);
// A zip of "inner.tar" cut short inside its second entry (its first, "in0.srt", is `srt`), then
// "good0.srt" to "good2.srt" (each `srt`): a damaged nested pack among whole entries.
bool WriteZipWithDamagedNestedTar(const std::filesystem::path& file, const std::string& srt);

std::string ReadAll(const std::filesystem::path& file);
// Every file under `folder`, relative, sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);

// Options that extract every subtitle flat into `folder`, the rest left at its defaults.
inline ExtractOptions Into(const std::filesystem::path& folder) {
    ExtractOptions options;
    options.targetFolder = folder;
    return options;
}

constexpr const char* kSrt = "1\n00:00:01,000 --> 00:00:02,000\nHello\n";

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // `name` is UTF-8 on every system.
    std::filesystem::path operator/(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace varneth::pack::testing
