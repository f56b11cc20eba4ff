#pragma once
// What listing, reading and extraction share when they walk a pack: the account of bytes produced
// (the limits hold on what the pack really expands to, never on what it declares), and packs inside
// packs, which are copied to an unnamed temporary file so that libarchive can seek in them (7z and
// zip need to) while memory stays flat.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pack/archive/pack_reader.h"
#include "pack/base/extraction_limits.h"
#include "pack/base/pack_error.h"
#include "pack/system/temp_pack_file.h"

namespace varneth::pack {

// Bytes read out of one opened pack, against the limits.
class ProducedBytes {
  public:
    ProducedBytes(const ExtractLimits& limits, std::uint64_t& total)
        : limits_(limits), total_(total) {}

    // Counts `n` more bytes of the current entry; an error once a limit is passed.
    PackError Add(std::uint64_t n, const PackReader& reader);
    // Counts bytes read only to pass over an entry: against the total and the ratio, not the
    // size of one entry.
    PackError AddPassedOver(std::uint64_t n, const PackReader& reader);
    void StartEntry() { entry_ = 0; }

  private:
    const ExtractLimits& limits_;
    std::uint64_t& total_;  // over every pack of the run
    std::uint64_t fromPack_ = 0;
    std::uint64_t entry_ = 0;
};

// The data of the entry a walk stands at, as the walk hands it on: read from the pack and counted
// against the limits, or read again from the temporary copy of a nested pack that is also
// walked into (its bytes were counted once, when they were copied).
class EntryStream {
  public:
    EntryStream(PackReader& reader, ProducedBytes& produced)
        : reader_(&reader), produced_(&produced) {}
    explicit EntryStream(const TempPackFile& copy) : copy_(&copy) {}

    // 0 at the end of the entry, -1 on an error (see error()).
    std::int64_t Read(char* buffer, std::size_t size);
    [[nodiscard]] const PackError& error() const { return error_; }

  private:
    PackReader* reader_ = nullptr;
    ProducedBytes* produced_ = nullptr;
    const TempPackFile* copy_ = nullptr;
    std::uint64_t offset_ = 0;
    PackError error_;
};

// Names that may hold a pack: only these are looked into, so that listing never decompresses the
// data of ordinary entries. Their content decides in the end.
[[nodiscard]] bool HasPackExtension(std::string_view name);

// Reads the first bytes of the current entry (up to `size`) into `head`.
PackError ReadHead(PackReader& reader, std::size_t size, std::string& head,
                   ProducedBytes& produced);

// Reads the current entry to its end without keeping it, when skipping it would decompress it
// anyway (see PackReader::skipDecompresses); otherwise leaves the skip to libarchive.
PackError PassOver(PackReader& reader, bool listing, ProducedBytes& produced,
                   const std::atomic<bool>* cancel);

// Copies `head` and the rest of the current entry into `file`.
PackError SpoolRest(PackReader& reader, std::string_view head, TempPackFile& file,
                    ProducedBytes& produced, const std::atomic<bool>* cancel);

}  // namespace varneth::pack
