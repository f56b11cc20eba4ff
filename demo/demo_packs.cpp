/*
 * Builds zip and 7z archives wholly in memory with libarchive. MakeZip and Make7z set up a writer
 * for their format and hand it to Write, whose Append callback collects every byte libarchive
 * emits into one string. Any step libarchive refuses makes the result an empty string, never a
 * partial archive.
 */
#include "demo_packs.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "utf8_pack_names.h"

namespace varneth::demo {

namespace {

// Frees the writer on every early return as well as on success.
struct WriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using Writer = std::unique_ptr<archive, WriterFree>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

// libarchive's write callback: the client data is the string opened in Write, and reporting the
// full size tells libarchive nothing was short-written.
la_ssize_t Append(archive*, void* out, const void* bytes, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return static_cast<la_ssize_t>(size);
}

// An empty string when libarchive refuses anything: the demo then serves no such pack.
std::string Write(Writer writer, const std::vector<PackFile>& files) {
    std::string out;
    if (archive_write_open(writer.get(), &out, nullptr, Append, nullptr) != ARCHIVE_OK)
        return {};
    for (const PackFile& file : files) {
        Entry entry(archive_entry_new());
        SetUtf8EntryName(entry.get(), file.name);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(file.data.size()));
        archive_entry_set_mtime(entry.get(), 1717000000, 0);  // fixed: every run serves one pack
        // A refused header, or a data write shorter than the file, ends the whole pack.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(writer.get(), file.data.data(), file.data.size()) !=
                static_cast<la_ssize_t>(file.data.size())) {
            return {};
        }
    }
    // Closing writes the archive's trailing directory into out; without it the string is no
    // readable archive.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return {};
    return out;
}

}  // namespace

std::string MakeZip(const std::vector<PackFile>& files, ZipNames names,
                    const std::string& passphrase) {
    // Held until the function returns, across the whole write.
    Utf8PackNames utf8;
    Writer writer(archive_write_new());
    archive_write_set_format_zip(writer.get());
    // Said either way: left to itself, libarchive on Windows writes names in the OEM code page.
    const char* const charset =
        names == ZipNames::CodePage936 ? "zip:hdrcharset=CP936" : "zip:hdrcharset=UTF-8";
    if (archive_write_set_options(writer.get(), charset) != ARCHIVE_OK)
        return {};
    // An empty passphrase means no encryption; with one, both the zipcrypt option and the
    // passphrase must be accepted before anything is written.
    if (!passphrase.empty() &&
        (archive_write_set_options(writer.get(), "zip:encryption=zipcrypt") != ARCHIVE_OK ||
         archive_write_set_passphrase(writer.get(), passphrase.c_str()) != ARCHIVE_OK)) {
        return {};
    }
    // The writer is moved into Write and freed when Write returns.
    return Write(std::move(writer), files);
}

std::string Make7z(const std::vector<PackFile>& files) {
    Utf8PackNames utf8;
    Writer writer(archive_write_new());
    archive_write_set_format_7zip(writer.get());
    return Write(std::move(writer), files);
}

}  // namespace varneth::demo
