// The end of a zip decides whether libarchive loads its directory: every way of dressing that end
// up must still meet the entry limit, and every honest way of writing it must still list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "pack/archive/pack_listing.h"
#include "pack_builder.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using testing::ScratchFolder;

void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(i < 8 ? char((value >> (8 * i)) & 0xFF) : '\0');  // wider: zeros
    }
}

struct DirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
};

enum class Ending {
    Plain,                   // ZIP64 records where the count needs them, else the classic one
    CommentEndsInSignature,  // the comment's last four bytes are the end record's signature
    FakeRecordInComment,     // the comment is itself a whole end record of an empty zip
    JunkAfter,               // bytes after the end record that its comment length does not cover
    CountLies,               // the records declare one entry
    Zip64Markers,            // ZIP64 records, the classic one holding only "see ZIP64" markers
    Zip64BadDisk,            // the same, the classic record's disk numbers 0xFFFF as well
};

std::string EndRecord(std::uint64_t entries, std::uint64_t bytes, std::uint64_t offset,
                      std::string_view comment, std::uint32_t disk = 0) {
    std::string out("PK\x05\x06", 4);
    Put(out, disk, 2);
    Put(out, disk, 2);
    Put(out, entries, 2);
    Put(out, entries, 2);
    Put(out, bytes, 4);
    Put(out, offset, 4);
    Put(out, comment.size(), 2);
    return out + std::string(comment);
}

std::string Zip64Records(const DirectoryPlace& d, std::uint64_t recordAt) {
    std::string out("PK\x06\x06", 4);
    Put(out, 44, 8);  // the record's size after these 12 bytes
    Put(out, 45, 2);
    Put(out, 45, 2);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, d.entries, 8);
    Put(out, d.entries, 8);
    Put(out, d.bytes, 8);
    Put(out, d.offset, 8);
    out.append("PK\x06\x07", 4);
    Put(out, 0, 4);
    Put(out, recordAt, 8);
    Put(out, 1, 4);
    return out;
}

// What follows the central directory, which ends at `d.offset + d.bytes`.
std::string Ending(const DirectoryPlace& d, enum Ending how) {
    const std::uint64_t end = d.offset + d.bytes;
    const bool large = d.entries > 0xFFFF;
    const std::uint64_t classicCount = large ? 0xFFFF : d.entries;
    switch (how) {
        case Ending::Plain:
            return large ? Zip64Records(d, end) + EndRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "")
                         : EndRecord(d.entries, d.bytes, d.offset, "");
        case Ending::CommentEndsInSignature:
            return EndRecord(classicCount, d.bytes, d.offset, std::string("a note PK\x05\x06", 11));
        case Ending::FakeRecordInComment:
            return EndRecord(classicCount, d.bytes, d.offset, EndRecord(0, 0, 0, ""));
        case Ending::JunkAfter:
            return EndRecord(classicCount, d.bytes, d.offset, "") + "trailing bytes";
        case Ending::CountLies:
            return EndRecord(1, d.bytes, d.offset, "");
        case Ending::Zip64Markers:
            return Zip64Records(d, end) + EndRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "");
        case Ending::Zip64BadDisk:
            return Zip64Records(d, end) + EndRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "", 0xFFFF);
    }
    return {};
}

// A zip of `count` empty stored entries, written as it goes: neither the entries nor the directory
// are ever held whole in memory.
bool WriteEmptyEntriesZip(const std::filesystem::path& file, std::uint64_t count, enum Ending how) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto name = [](std::uint64_t i) {
        std::string n = "e" + std::to_string(1'000'000 + i) + ".srt";
        return n;
    };
    DirectoryPlace d;
    d.entries = count;
    std::string chunk;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        offsets.push_back(d.offset + chunk.size());
        const std::string n = name(i);
        chunk.append("PK\x03\x04", 4);
        Put(chunk, 10, 2);
        Put(chunk, 0, 2 + 2 + 4 + 4 + 4 + 4);  // flags, method, time, crc, sizes
        Put(chunk, n.size(), 2);
        Put(chunk, 0, 2);
        chunk += n;
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            d.offset += chunk.size();
            chunk.clear();
        }
    }
    d.offset += chunk.size();
    out << chunk;
    chunk.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string n = name(i);
        chunk.append("PK\x01\x02", 4);
        Put(chunk, 20, 2);
        Put(chunk, 10, 2);
        Put(chunk, 0, 2 + 2 + 4 + 4 + 4 + 4);
        Put(chunk, n.size(), 2);
        Put(chunk, 0, 2 + 2 + 2 + 2 + 4);  // extra, comment, disk, attributes
        Put(chunk, offsets[i], 4);
        chunk += n;
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            d.bytes += chunk.size();
            chunk.clear();
        }
    }
    d.bytes += chunk.size();
    out << chunk << Ending(d, how);
    return bool(out);
}

// A small honest zip of two subtitles, ended as `how` says.
std::string SmallZip(enum Ending how) {
    std::string zip = varneth::testing::MakeStoredZip(
        {{"a.srt", testing::kSrt, false}, {"b.srt", testing::kSrt, false}}, false);
    const std::string_view end = std::string_view(zip).substr(zip.size() - 22);
    auto little = [&](std::size_t at, int size) {
        std::uint64_t v = 0;
        for (int i = size - 1; i >= 0; --i) {
            v = (v << 8) | static_cast<unsigned char>(end[at + std::size_t(i)]);
        }
        return v;
    };
    const DirectoryPlace d{little(16, 4), little(12, 4), little(10, 2)};
    zip.resize(zip.size() - 22);
    return zip + Ending(d, how);
}

TEST(ZipDirectory, NoEndingSidestepsTheEntryLimit) {
    ScratchFolder folder;
    struct Case {
        enum Ending how;
        const char* why;
    };
    const Case cases[] = {
        {Ending::Plain, "ZIP64 records declare the count"},
        {Ending::CommentEndsInSignature, "a comment ending in the signature"},
        {Ending::FakeRecordInComment, "a fake end record of an empty zip as the comment"},
        {Ending::JunkAfter, "bytes after the end record"},
        {Ending::CountLies, "records that declare one entry"},
    };
    for (const Case& c : cases) {
        const auto zip = folder / "many.zip";
        ASSERT_TRUE(WriteEmptyEntriesZip(zip, 300'000, c.how)) << c.why;
        const PackListing listing = ListPack(zip);
        EXPECT_EQ(listing.error.kind, PackErrorKind::LimitReached) << c.why;
        EXPECT_LE(listing.entries.size(), 10'000u) << c.why;
    }
}

TEST(ZipDirectory, HonestEndingsStillList) {
    ScratchFolder folder;
    struct Case {
        enum Ending how;
        const char* why;
    };
    const Case cases[] = {
        {Ending::Plain, "the classic end record"},
        {Ending::CommentEndsInSignature, "a comment that holds the signature"},
        {Ending::JunkAfter, "bytes after the end: read forward"},
        {Ending::FakeRecordInComment, "an end record as the comment: read forward"},
        {Ending::Zip64Markers, "ZIP64 records behind the markers"},
        {Ending::Zip64BadDisk, "ZIP64 records behind a classic record that is all markers"},
    };
    for (const Case& c : cases) {
        const auto zip = folder / "two.zip";
        ASSERT_TRUE(varneth::testing::WriteFile(zip, SmallZip(c.how))) << c.why;
        const PackListing listing = ListPack(zip);
        ASSERT_TRUE(listing.error.ok()) << c.why << ": " << listing.error.detail;
        ASSERT_EQ(listing.entries.size(), 2u) << c.why;
        EXPECT_EQ(listing.entries[1].path, "b.srt") << c.why;
    }
}

}  // namespace
}  // namespace varneth::pack
