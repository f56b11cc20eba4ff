/*
 * Writes archive fixtures to disk with libarchive. OpenWriter sets the format, then any filter,
 * options and passphrase, and then opens the file; a failure at any step leaves a null writer.
 * WritePack uses it to write a list of files, folders and links. The cut tar, the zip holding a
 * damaged tar, and the large repeating zip are built on WritePack or OpenWriter, and the damaged
 * ones are made by truncating bytes read back with ReadAll. ScratchFolder gives each test its own
 * temporary directory and deletes it on destruction, and FilesUnder lists what an extraction left
 * inside it.
 */
#include "pack_builder.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>

#include "pack/archive/pack_reader.h"
#include "pack/encoding/utf8_validity.h"
#include "pack/system/utf8_path.h"
#include "support/pack_writers.h"

namespace varneth::pack::testing {
namespace {

using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;
using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// By the path's own characters: wide on Windows.
[[maybe_unused]] int OpenForWriting(archive* a, const char* file) {
    return archive_write_open_filename(a, file);
}
[[maybe_unused]] int OpenForWriting(archive* a, const wchar_t* file) {
    return archive_write_open_filename_w(a, file);
}

// A UTF-8 name in the system's own form: bytes in the UTF-8 locale on Linux, characters on
// Windows, whose "C" locale would take each byte for a character.
[[maybe_unused]] void SetNativeName(archive_entry* entry, const std::string& name) {
    archive_entry_set_pathname(entry, name.c_str());
}
[[maybe_unused]] void SetNativeName(archive_entry* entry, const std::wstring& name) {
    archive_entry_copy_pathname_w(entry, name.c_str());
}

// In a format that stores names as Unicode (7z) a UTF-8 name is given as characters; elsewhere
// names go in as bytes, as a legacy pack stores them.
void SetName(archive_entry* entry, const std::string& name, bool unicodeNames) {
    // A name that is not valid UTF-8 always goes in as raw bytes, even in 7z. This lets tests
    // build packs whose names use a legacy encoding.
    if (unicodeNames && IsValidUtf8(name)) {
        SetNativeName(entry, PathFromUtf8(name).native());
    } else {
        archive_entry_set_pathname(entry, name.c_str());
    }
}

// Because each step is joined with `ok &&`, a later step runs only after the earlier ones succeed,
// and empty settings are skipped. When a step fails, the reset frees the archive through
// archive_write_free, and the caller receives a null writer.
Writer OpenWriter(const std::filesystem::path& file, const WriteOptions& options) {
    Writer writer(archive_write_new(), &archive_write_free);
    archive* a = writer.get();
    bool ok = archive_write_set_format_by_name(a, options.format.c_str()) == ARCHIVE_OK;
    if (!options.filter.empty()) {
        ok = ok && archive_write_add_filter_by_name(a, options.filter.c_str()) == ARCHIVE_OK;
    }
    if (!options.options.empty()) {
        ok = ok && archive_write_set_options(a, options.options.c_str()) == ARCHIVE_OK;
    }
    if (!options.passphrase.empty()) {
        ok = ok && archive_write_set_passphrase(a, options.passphrase.c_str()) == ARCHIVE_OK;
    }
    ok = ok && OpenForWriting(a, file.c_str()) == ARCHIVE_OK;
    if (!ok) {
        writer.reset();
    }
    return writer;
}

}  // namespace

bool WritePack(const std::filesystem::path& file, const std::vector<Item>& items,
               const WriteOptions& options) {
    Utf8LocaleScope utf8;  // names are given in UTF-8
    Writer writer = OpenWriter(file, options);
    if (!writer) {
        return false;
    }
    for (const Item& item : items) {
        Entry entry(archive_entry_new(), &archive_entry_free);
        // Only the format name "7zip" gets Unicode names; every other format stores names as
        // bytes.
        SetName(entry.get(), item.name, options.format == "7zip");
        // A fixed modification time keeps the entries independent of the clock when the tests run.
        archive_entry_set_mtime(entry.get(), 1'600'000'000, 0);
        switch (item.type) {
            case Item::File:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_perm(entry.get(), 0644);
                // Only regular files receive a size. A hard link is written as a regular file with
                // no data, pointing at its target.
                archive_entry_set_size(entry.get(), la_int64_t(item.data.size()));
                break;
            case Item::Folder:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                archive_entry_set_perm(entry.get(), 0755);
                break;
            case Item::Symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_perm(entry.get(), 0777);
                archive_entry_set_symlink(entry.get(), item.target.c_str());
                break;
            case Item::Hardlink:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_perm(entry.get(), 0644);
                archive_entry_set_hardlink(entry.get(), item.target.c_str());
                break;
        }
        // Warnings are accepted here; only ARCHIVE_FAILED or ARCHIVE_FATAL stops the write.
        if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_WARN) {
            return false;
        }
        if (item.type == Item::File && !item.data.empty() &&
            archive_write_data(writer.get(), item.data.data(), item.data.size()) < 0) {
            return false;
        }
    }
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

// Writes a pax tar holding first.srt and a second entry of more than 3 MB of numbered lines, then
// keeps only the first half of its bytes. The cut therefore lands inside the second entry's data
// unless first is itself large.
bool WriteCutTar(const std::filesystem::path& file, const std::string& first) {
    std::string big;
    for (std::uint64_t i = 0; big.size() < 3'000'000; ++i) {
        big += std::to_string(i * 7919) + "\n";
    }
    const std::filesystem::path whole = file.string() + ".whole";
    if (!WritePack(whole, {{"first.srt", first}, {"second.srt", big}}, {"pax", "", "", ""})) {
        return false;
    }
    const std::string bytes = ReadAll(whole);
    std::error_code ignored;
    std::filesystem::remove(whole, ignored);
    return varneth::testing::WriteFile(file, bytes.substr(0, bytes.size() / 2));
}

// Builds an inner ustar tar whose second entry is at least 20000 bytes, then cuts it to 5000
// bytes. That truncated tar is stored in a zip beside three intact copies of srt.
bool WriteZipWithDamagedNestedTar(const std::filesystem::path& file, const std::string& srt) {
    std::string lines;
    for (int i = 0; lines.size() < 20'000; ++i) {
        lines += std::to_string(i) + "\n";
    }
    const std::filesystem::path inner = file.string() + ".inner.tar";
    if (!WritePack(inner, {{"in0.srt", srt}, {"in1.srt", lines}}, {"ustar", "", "", ""})) {
        return false;
    }
    const std::string tar = ReadAll(inner);
    std::error_code ignored;
    std::filesystem::remove(inner, ignored);
    return WritePack(file, {{"inner.tar", tar.substr(0, 5000)},
                            {"good0.srt", srt},
                            {"good1.srt", srt},
                            {"good2.srt", srt}});
}

// Repeats a 1 MiB block of zero bytes until `bytes` bytes have been written.
bool WriteZerosZip(const std::filesystem::path& file, const std::string& name,
                   std::uint64_t bytes) {
    return WriteRepeatingZip(file, name, std::string(1 << 20, '\0'), bytes);
}

bool WriteRepeatingZip(const std::filesystem::path& file, const std::string& name,
                       const std::string& block, std::uint64_t bytes) {
    // This writer uses the zip format with no filter, options or passphrase.
    Writer writer = OpenWriter(file, {"zip", "", "", ""});
    if (!writer) {
        return false;
    }
    Entry entry(archive_entry_new(), &archive_entry_free);
    SetName(entry.get(), name, false);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), la_int64_t(bytes));
    // Unlike WritePack, this function also treats a header warning as a failure.
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
        return false;
    }
    // Each pass writes the smaller of one block and what remains. For example, 2.5 MiB with a 1
    // MiB block is written as 1 MiB, 1 MiB and then 0.5 MiB, to match the size declared in the
    // header.
    for (std::uint64_t done = 0; done < bytes;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(block.size(), bytes - done));
        if (archive_write_data(writer.get(), block.data(), n) < 0) {
            return false;
        }
        done += n;
    }
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

// If the file cannot be opened, the stream ends at once and the result is an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Errors go into ec rather than being thrown, so a missing folder yields an empty list. The result
// holds only entries that are not directories, as relative paths sorted by their bytes.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory()) {
            // UTF-8 with forward slashes on every system.
            const std::u8string name = it->path().lexically_relative(folder).generic_u8string();
            out.emplace_back(name.begin(), name.end());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Tries up to 100 random names. create_directory returns false when the name already exists, and
// if every attempt fails, path_ is left empty.
ScratchFolder::ScratchFolder() {
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() /
                               ("varneth-pack-test-" + std::to_string(random() % 1'000'000'000));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

// The name is given in UTF-8 and is converted to the system's own path form.
std::filesystem::path ScratchFolder::operator/(const std::string& name) const {
    return path_ / PathFromUtf8(name);
}

ScratchFolder::~ScratchFolder() {
    // The error code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace varneth::pack::testing
