/*
 * Counts the bytes a pack produces while it is read, and ends the reading with a LimitReached
 * error once one entry, the whole pack, or the ratio of output to compressed input passes its
 * limit. An entry is read either from the live reader or from a temporary copy at an offset. The
 * nested-pack steps (reading a head, passing over an entry, spooling the rest to a file) report
 * every chunk to the same ProducedBytes, and their loops check for cancellation between chunks.
 */
#include "pack/archive/nested_pack.h"
#include "pack/base/name_parts.h"
#include "text/ascii.h"

#include <algorithm>

namespace varneth::pack {

// Checks the entry's own limit first, then hands on to the pack-wide checks, which passed-over
// entries reach directly.
PackError ProducedBytes::Add(std::uint64_t n, const PackReader& reader) {
    entry_ += n;
    if (entry_ > limits_.maxEntryBytes) {
        return {PackErrorKind::LimitReached,
                "an entry expands beyond " + std::to_string(limits_.maxEntryBytes) + " bytes"};
    }
    return AddPassedOver(n, reader);
}

PackError ProducedBytes::AddPassedOver(std::uint64_t n, const PackReader& reader) {
    fromPack_ += n;
    total_ += n;
    if (total_ > limits_.maxTotalBytes) {
        return {PackErrorKind::LimitReached,
                "the pack expands beyond " + std::to_string(limits_.maxTotalBytes) + " bytes"};
    }
    // A floor of 1 keeps the ratio test meaningful before the reader reports any consumed bytes.
    const std::uint64_t consumed = std::max<std::uint64_t>(reader.consumed(), 1);
    // Both conditions must hold, so small outputs below bombFloor never count as bombs: with
    // bombRatio 100 and 1 MB consumed, the error comes only after 100 MB produced, and only if
    // that is above the floor.
    if (fromPack_ > limits_.bombFloor && fromPack_ > limits_.bombRatio * consumed) {
        return {PackErrorKind::LimitReached, "the pack expands more than " +
                                                 std::to_string(limits_.bombRatio) +
                                                 " times its size (a compression bomb)"};
    }
    return {};
}

std::int64_t EntryStream::Read(char* buffer, std::size_t size) {
    // A failure is sticky: every later read returns -1 without touching the reader.
    if (!error_.ok()) {
        return -1;
    }
    // Bytes from the temporary copy are not counted against the limits here.
    if (copy_ != nullptr) {
        const std::int64_t n = copy_->ReadAt(offset_, buffer, size);
        if (n < 0) {
            error_ = {PackErrorKind::Io, "cannot read the temporary copy of a nested pack"};
            return -1;
        }
        offset_ += std::uint64_t(n);
        return n;
    }
    const std::int64_t n = reader_->Read(buffer, size);
    if (n < 0) {
        error_ = reader_->error();
        return -1;
    }
    if (PackError e = produced_->Add(std::uint64_t(n), *reader_); !e.ok()) {
        error_ = e;
        return -1;
    }
    return n;
}

bool HasPackExtension(std::string_view name) {
    return HasExtensionAmong(name, {"zip", "7z", "rar", "tar", "gz", "tgz", "bz2", "tbz", "tbz2",
                                    "xz", "txz", "cbz", "cbr"});
}

// With size 1 MiB and a 10 KB entry, the head grows to 64 KiB, is cut back to 10 KB, and the next
// read returns 0, which ends the loop.
PackError ReadHead(PackReader& reader, std::size_t size, std::string& head,
                   ProducedBytes& produced) {
    // Grown as the data comes: a generous `size` costs nothing for a short entry.
    head.clear();
    constexpr std::size_t kStep = 64 * 1024;
    while (head.size() < size) {
        const std::size_t filled = head.size();
        head.resize(filled + std::min(kStep, size - filled));
        const std::int64_t n = reader.Read(head.data() + filled, head.size() - filled);
        if (n < 0) {
            return reader.error();
        }
        head.resize(filled + std::size_t(n));
        if (n == 0) {
            break;
        }
        if (PackError e = produced.Add(std::uint64_t(n), reader); !e.ok()) {
            return e;
        }
    }
    return {};
}

PackError PassOver(PackReader& reader, bool listing, ProducedBytes& produced,
                   const std::atomic<bool>* cancel) {
    // When skipping needs no decompression, nothing is read or counted.
    if (!reader.skipDecompresses(listing)) {
        return {};
    }
    std::string buffer(256 * 1024, '\0');
    for (;;) {
        if (IsCancelled(cancel)) {
            return CancelledError();
        }
        const std::int64_t n = reader.Read(buffer.data(), buffer.size());
        if (n <= 0) {
            return n < 0 ? reader.error() : PackError{};
        }
        if (PackError e = produced.AddPassedOver(std::uint64_t(n), reader); !e.ok()) {
            return e;
        }
    }
}

PackError SpoolRest(PackReader& reader, std::string_view head, TempPackFile& file,
                    ProducedBytes& produced, const std::atomic<bool>* cancel) {
    // The head read earlier is written first, so the file holds the entry from its start.
    if (!file.valid() || !file.Write(head)) {
        return {PackErrorKind::Io, "cannot write a temporary file for a nested pack"};
    }
    std::string buffer(256 * 1024, '\0');
    for (;;) {
        if (IsCancelled(cancel)) {
            return CancelledError();
        }
        const std::int64_t n = reader.Read(buffer.data(), buffer.size());
        if (n < 0) {
            return reader.error();
        }
        if (n == 0) {
            return {};
        }
        if (PackError e = produced.Add(std::uint64_t(n), reader); !e.ok()) {
            return e;
        }
        // Bytes are counted before writing, so a chunk past a limit never reaches the disk.
        if (!file.Write(std::string_view(buffer.data(), std::size_t(n)))) {
            return {PackErrorKind::DiskFull, "cannot write a temporary file for a nested pack"};
        }
    }
}

}  // namespace varneth::pack
