/*
 * Hands a pack's bytes to libarchive and to the sniffers. A file on disk is opened by its native
 * name. A nested pack's TempPackFile is served through ReadBlock, SeekTo and SkipOver, which share
 * one CopyFeed holding the read offset and a block buffer. SourceBytes gives reads at any offset
 * for either kind of source.
 */
#include "pack/archive/pack_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <type_traits>

#include "pack/system/files_by_name.h"

namespace varneth::pack {
namespace {

la_ssize_t ReadBlock(archive* reader, void* data, const void** buffer) {
    auto* feed = static_cast<CopyFeed*>(data);
    // Reads at the feed's current offset; a return of 0 tells libarchive the copy has ended.
    const std::int64_t n = feed->copy->ReadAt(feed->offset, feed->block.data(), feed->block.size());
    if (n < 0) {
        archive_set_error(reader, EIO, "cannot read the temporary copy of a nested pack");
        return -1;
    }
    feed->offset += std::uint64_t(n);
    *buffer = feed->block.data();
    return la_ssize_t(n);
}

la_int64_t SeekTo(archive*, void* data, la_int64_t offset, int whence) {
    auto* feed = static_cast<CopyFeed*>(data);
    // SEEK_END counts from the copy's size: offset -22 on a size of 1000 gives 978.
    const auto size = la_int64_t(feed->copy->size());
    const la_int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? la_int64_t(feed->offset)
                                                 : size;
    const la_int64_t target = base + offset;
    // A negative target is refused; the offset is left unchanged.
    if (target < 0) {
        return ARCHIVE_FATAL;
    }
    feed->offset = std::uint64_t(target);
    return target;
}

la_int64_t SkipOver(archive*, void* data, la_int64_t request) {
    auto* feed = static_cast<CopyFeed*>(data);
    const std::uint64_t size = feed->copy->size();
    // The skip is clamped to what remains. With size 1000, offset 900 and a request of 500, it
    // moves 100 and reports 100.
    const std::uint64_t left = feed->offset < size ? size - feed->offset : 0;
    const std::uint64_t skipped = std::min<std::uint64_t>(left, std::uint64_t(request));
    feed->offset += skipped;
    return la_int64_t(skipped);
}

// By the native name: wide on Windows, so that no name goes through the ANSI code page. A
// template, so that only the call of this system's kind of name is compiled.
template <typename Char>
int OpenByName(archive* reader, const Char* file, std::size_t block) {
    // `if constexpr` discards the branch for the other kind of name, so only one libarchive call
    // is compiled.
    if constexpr (std::is_same_v<Char, wchar_t>) {
        return archive_read_open_filename_w(reader, file, block);
    } else {
        return archive_read_open_filename(reader, file, block);
    }
}

}  // namespace

SourceBytes::SourceBytes(const PackSource& source) : copy_(source.copy()) {
    // A copy is read through its own handle; nothing here looks it up by name.
    if (copy_ != nullptr) {
        ok_ = copy_->valid();
        size_ = copy_->size();
        return;
    }
    const native::FileFacts facts = native::LookAtFile(*source.file());
    // A missing or non-regular file leaves ok_ false, so ReadAt returns -1.
    if (!facts.regular) {
        return;
    }
    in_.open(native::ReadableName(*source.file()), std::ios::binary);
    ok_ = bool(in_);
    size_ = facts.size;
}

std::int64_t SourceBytes::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    if (!ok_) {
        return -1;
    }
    if (copy_ != nullptr) {
        return copy_->ReadAt(offset, buffer, size);
    }
    // Resets eof and fail from an earlier short read; otherwise the seek and read would do
    // nothing.
    in_.clear();
    in_.seekg(std::streamoff(offset));
    in_.read(buffer, std::streamsize(size));
    // Reading past the end sets eof and fail but not bad, so a short read returns gcount, possibly
    // 0.
    if (in_.bad()) {
        return -1;
    }
    return in_.gcount();
}

int OpenArchiveSource(archive* reader, const PackSource& source, std::size_t block,
                      std::unique_ptr<CopyFeed>& feed) {
    if (source.file() != nullptr) {
        return OpenByName(reader, source.file()->c_str(), block);
    }
    // The feed goes into the caller's pointer, so it lives as long as the archive that holds its
    // address.
    feed = std::make_unique<CopyFeed>();
    feed->copy = source.copy();
    feed->block.resize(block);
    // The callbacks and their data must be set before archive_read_open1 starts reading.
    archive_read_set_callback_data(reader, feed.get());
    archive_read_set_read_callback(reader, ReadBlock);
    archive_read_set_seek_callback(reader, SeekTo);
    archive_read_set_skip_callback(reader, SkipOver);
    return archive_read_open1(reader);
}

}  // namespace varneth::pack
