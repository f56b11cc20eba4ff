#pragma once
// One opened pack, read forward with libarchive from a file or a nested pack's copy. It owns the
// reader, chooses the formats from the file's own bytes (only the pack formats we support, or a
// single subtitle or compressed file as a pack of one entry), and turns libarchive's failures into
// PackError values. Names are handed out as the pack stores them: libarchive runs in a UTF-8 locale
// on this thread while the reader lives, so Unicode names arrive as UTF-8 and legacy names as their
// raw bytes.
#include <archive.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "pack/archive/pack_source.h"
#include "pack/archive/sniff.h"
#include "pack/base/pack_entry.h"
#include "pack/base/pack_error.h"
#include "pack/system/utf8_locale.h"

namespace varneth::pack {

struct RawEntry {
    std::string name;  // as stored: UTF-8 or a legacy code page
    EntryKind kind = EntryKind::File;
    std::uint64_t size = 0;
    bool encrypted = false;
};

class PackReader {
  public:
    PackReader() = default;
    ~PackReader();
    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;

    // `displayName` names the only entry of a single subtitle or compressed file. A zip that
    // declares more than `maxEntries` entries is refused before libarchive reads its directory.
    PackError Open(const PackSource& source, std::string_view displayName,
                   std::uint64_t maxEntries);

    // False at the end of the pack or on an error (see error()).
    bool Next(RawEntry& entry);
    // Reads the current entry's data; 0 at its end, -1 on an error (see error()).
    std::int64_t Read(char* buffer, std::size_t size);

    // True when passing over an entry means decompressing it (a tar in a compressed stream, RAR
    // solid blocks, a 7z block once an entry of it was read; a listing reads no 7z entry): such
    // entries are drained by the caller, so that their bytes count against the limits and a
    // cancel is heard, instead of libarchive decompressing them unseen.
    [[nodiscard]] bool skipDecompresses(bool listing) const {
        return kind_ == FileKind::SevenZip ? !listing
                                           : kind_ != FileKind::Zip && kind_ != FileKind::Tar;
    }
    [[nodiscard]] const PackError& error() const { return error_; }
    // Bytes of the pack file consumed so far (the compressed side of the expansion ratio).
    [[nodiscard]] std::uint64_t consumed() const;

  private:
    PackError Fail(PackErrorKind fallback);
    // libarchive answers nothing sound on a handle whose open failed or that read a fatal error.
    [[nodiscard]] bool usable() const { return opened_ && error_.ok(); }

    Utf8LocaleScope locale_;
    std::unique_ptr<CopyFeed> feed_;  // a copy's callbacks; outlives the reader, freed first
    archive* reader_ = nullptr;
    bool opened_ = false;  // the open succeeded: the handle may be asked about its state
    bool single_ = false;
    FileKind kind_ = FileKind::Unknown;
    std::string singleName_;
    PackError error_;
};

}  // namespace varneth::pack
