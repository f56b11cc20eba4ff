#pragma once
// What listing, reading and extraction share when they walk a pack: the account of bytes produced
// (the limits hold on what the pack really expands to, never on what it declares), and packs inside
// packs, which are copied to an unnamed temporary file so that libarchive can seek in them (7z and
// zip need to) while memory stays flat.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pack/extraction_limits.h"
#include "pack/pack_error.h"
#include "pack/pack_reader.h"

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

// A temporary file that libarchive can open by path, gone once closed: on Linux an unnamed file
// reached through /proc; on Windows a named one in the temporary folder, removed with its owner
// (temp_pack_file_posix.cpp, temp_pack_file_windows.cpp).
class TempPackFile {
  public:
    TempPackFile();
    ~TempPackFile();
    TempPackFile(const TempPackFile&) = delete;
    TempPackFile& operator=(const TempPackFile&) = delete;

    [[nodiscard]] bool valid() const { return handle_ != -1; }
    [[nodiscard]] std::filesystem::path path() const;
    bool Write(std::string_view bytes);
    // Reads from `offset` of what was written; 0 at its end, -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

  private:
    std::intptr_t handle_ = -1;    // a descriptor, or a HANDLE
    std::filesystem::path named_;  // where the file has a name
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

// The last part of an entry path, for naming a single-entry pack after its nested pack.
std::string_view LastPart(std::string_view path);

// Whether the last part of `path` ends in one of `extensions` (lower case, without the dot), in
// any case.
bool HasExtensionAmong(std::string_view path, std::initializer_list<std::string_view> extensions);

}  // namespace varneth::pack
