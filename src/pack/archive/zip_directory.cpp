#include "pack/archive/zip_directory.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace varneth::pack {
namespace {

constexpr std::uint64_t kEndRecord = 22;
constexpr std::uint64_t kMaxComment = 65'535;
constexpr std::uint64_t kLocator = 20;
constexpr std::uint64_t kZip64Record = 56;
constexpr std::uint64_t kDirectoryHeader = 46;
constexpr std::size_t kWindow = 64 * 1024;

constexpr std::string_view kEndSignature("PK\x05\x06", 4);
constexpr std::string_view kLocatorSignature("PK\x06\x07", 4);
constexpr std::string_view kZip64Signature("PK\x06\x06", 4);
constexpr std::string_view kHeaderSignature("PK\x01\x02", 4);

std::uint64_t Little(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    }
    return value;
}

// Reads the file through a window, so that walking thousands of small headers costs a read per
// window rather than a read per header.
class FileWindow {
  public:
    explicit FileWindow(SourceBytes& in) : in_(in), fileSize_(in.size()) {}

    // `size` bytes at `at`; empty when the file ends before them.
    std::string_view At(std::uint64_t at, std::size_t size) {
        if (at < start_ || at + size > start_ + data_.size()) {
            if (at > fileSize_ || fileSize_ - at < size) {
                return {};
            }
            data_.resize(
                std::size_t(std::min<std::uint64_t>(fileSize_ - at, std::max(size, kWindow))));
            if (in_.ReadAt(at, data_.data(), data_.size()) != std::int64_t(data_.size())) {
                data_.clear();
                return {};
            }
            start_ = at;
        }
        return std::string_view(data_).substr(std::size_t(at - start_), size);
    }

  private:
    SourceBytes& in_;
    std::uint64_t fileSize_;
    std::uint64_t start_ = 0;
    std::string data_;
};

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
    std::uint64_t end = 0;  // where the record that describes it begins
};

// The ZIP64 record the locator at `locatorAt` points to, when it fills the space up to the locator.
bool ReadZip64(FileWindow& file, std::uint64_t locatorAt, Directory& directory) {
    const std::string_view locator = file.At(locatorAt, kLocator);
    if (locator.size() != kLocator) {
        return false;
    }
    const std::uint64_t recordAt = Little(locator, 8, 8);
    if (recordAt > locatorAt || locatorAt - recordAt < kZip64Record) {
        return false;
    }
    const std::string_view record = file.At(recordAt, kZip64Record);
    if (record.size() != kZip64Record || record.substr(0, 4) != kZip64Signature ||
        Little(record, 4, 8) != locatorAt - recordAt - 12) {
        return false;
    }
    directory = {Little(record, 48, 8), Little(record, 40, 8), Little(record, 32, 8), recordAt};
    return true;
}

// The directory headers libarchive would walk from `offset`: one after another while each begins
// with the header signature.
std::uint64_t CountHeaders(FileWindow& file, std::uint64_t offset, std::uint64_t countUpTo) {
    std::uint64_t count = 0;
    for (std::uint64_t at = offset; count <= countUpTo; ++count) {
        const std::string_view header = file.At(at, kDirectoryHeader);
        if (header.size() != kDirectoryHeader || header.substr(0, 4) != kHeaderSignature) {
            break;
        }
        at += kDirectoryHeader + Little(header, 28, 2) + Little(header, 30, 2) +
              Little(header, 32, 2);
    }
    return count;
}

}  // namespace

ZipDirectorySize ReadZipDirectorySize(const std::filesystem::path& zip, std::uint64_t countUpTo) {
    return ReadZipDirectorySize(PackSource::File(zip), countUpTo);
}

ZipDirectorySize ReadZipDirectorySize(const PackSource& zip, std::uint64_t countUpTo) {
    ZipDirectorySize out;
    SourceBytes in(zip);
    const std::uint64_t fileSize = in.size();
    if (!in.ok() || fileSize < kEndRecord) {
        return out;
    }
    FileWindow file(in);
    // libarchive takes the last end record that has room for its 22 bytes before the file's end,
    // so a comment that ends in the signature hides nothing.
    const std::uint64_t tailSize = std::min(fileSize, kEndRecord + kMaxComment);
    const std::uint64_t tailAt = fileSize - tailSize;
    const std::string tail(file.At(tailAt, std::size_t(tailSize)));
    const std::size_t found = tail.rfind(kEndSignature, tail.size() - kEndRecord);
    if (tail.size() != tailSize || found == std::string::npos) {
        return out;
    }
    const std::string_view record = std::string_view(tail).substr(found, kEndRecord);
    const std::uint64_t recordAt = tailAt + found;
    if (recordAt + kEndRecord + Little(record, 20, 2) != fileSize) {
        return out;  // the comment does not run to the end: another record may be the real one
    }
    Directory directory{Little(record, 16, 4), Little(record, 12, 4), Little(record, 10, 2),
                        recordAt};
    // With a ZIP64 locator before the record, libarchive takes the ZIP64 record's numbers: a
    // classic record then often holds only the "see ZIP64" markers.
    if (recordAt >= kLocator && file.At(recordAt - kLocator, 4) == kLocatorSignature &&
        !ReadZip64(file, recordAt - kLocator, directory)) {
        return out;
    }
    if (directory.offset > directory.end || directory.end - directory.offset != directory.bytes) {
        return out;
    }
    out.verified = true;
    out.bytes = directory.bytes;
    out.entries =
        directory.entries > countUpTo
            ? directory.entries
            : std::max(directory.entries, CountHeaders(file, directory.offset, countUpTo));
    return out;
}

}  // namespace varneth::pack
