#include "support/pack_writers.h"

#include <array>
#include <fstream>

namespace varneth::testing {
namespace {

void Put16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// RAR 5 variable length integer: 7 bits per byte, low bits first, high bit means "more".
void PutVint(std::string& out, std::uint64_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v != 0) {
            b |= 0x80;
        }
        out.push_back(char(b));
    } while (v != 0);
}

// 1 January 2020, 00:00, as MS-DOS date and time.
constexpr std::uint32_t kDosTime = ((2020 - 1980) << 25) | (1 << 21) | (1 << 16);

// A RAR 5 block: CRC32 of everything after it, the size of what follows the size field, then the
// block itself.
std::string Rar5Block(const std::string& body) {
    std::string sized;
    PutVint(sized, body.size());
    sized += body;
    std::string out;
    Put32(out, Crc32(sized));
    return out + sized;
}

}  // namespace

std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string MakeRar4(const std::vector<StoredEntry>& entries) {
    std::string out("Rar!\x1A\x07\x00", 7);
    // Archive header: type 0x73, no flags, 13 bytes, two reserved fields.
    std::string main;
    main.push_back(char(0x73));
    Put16(main, 0);
    Put16(main, 13);
    Put16(main, 0);
    Put32(main, 0);
    Put16(out, Crc32(main) & 0xFFFF);
    out += main;
    for (const StoredEntry& entry : entries) {
        // File header: type 0x74; 0x8000 says the packed data follows; 0x00E0 marks a folder.
        std::string head;
        head.push_back(char(0x74));
        Put16(head, 0x8000 | (entry.folder ? 0x00E0 : 0));
        Put16(head, std::uint32_t(32 + entry.name.size()));
        Put32(head, std::uint32_t(entry.data.size()));  // packed size
        Put32(head, std::uint32_t(entry.data.size()));  // unpacked size
        head.push_back(char(2));                        // written on Windows
        Put32(head, Crc32(entry.data));
        Put32(head, kDosTime);
        head.push_back(char(20));    // version needed: 2.0
        head.push_back(char(0x30));  // method: store
        Put16(head, std::uint32_t(entry.name.size()));
        Put32(head, entry.folder ? 0x10 : 0x20);  // folder or archive attribute
        head += entry.name;
        Put16(out, Crc32(head) & 0xFFFF);
        out += head;
        out += entry.data;
    }
    // End of archive block.
    std::string end;
    end.push_back(char(0x7B));
    Put16(end, 0x4000);
    Put16(end, 7);
    Put16(out, Crc32(end) & 0xFFFF);
    return out + end;
}

std::string MakeRar5(const std::vector<StoredEntry>& entries) {
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    std::string main;
    PutVint(main, 1);  // main archive header
    PutVint(main, 0);  // no extra area, no data area
    PutVint(main, 0);  // archive flags: none
    out += Rar5Block(main);
    for (const StoredEntry& entry : entries) {
        std::string file;
        PutVint(file, 2);     // file header
        PutVint(file, 0x02);  // a data area follows (empty for a folder, which readers expect)
        PutVint(file, entry.data.size());
        // File flags: folder, or a CRC32 of the data; no time field.
        PutVint(file, entry.folder ? 0x01 : 0x04);
        PutVint(file, entry.data.size());  // unpacked size
        PutVint(file, entry.folder ? 0x10 : 0x20);
        if (!entry.folder) {
            Put32(file, Crc32(entry.data));
        }
        PutVint(file, 0);  // compression: version 0, method 0 (store), smallest dictionary
        PutVint(file, 0);  // written on Windows
        PutVint(file, entry.name.size());
        file += entry.name;
        out += Rar5Block(file);
        out += entry.data;
    }
    std::string end;
    PutVint(end, 5);  // end of archive
    PutVint(end, 0);
    PutVint(end, 0);  // the last volume
    return out + Rar5Block(end);
}

std::string MakeStoredZip(const std::vector<StoredEntry>& entries, bool utf8Flag) {
    std::string out;
    std::string central;
    const std::uint32_t flags = utf8Flag ? 0x0800 : 0;
    for (const StoredEntry& entry : entries) {
        const std::uint32_t offset = std::uint32_t(out.size());
        const std::uint32_t crc = Crc32(entry.data);
        const auto size = std::uint32_t(entry.data.size());
        Put32(out, 0x04034B50);
        Put16(out, 10);  // version needed
        Put16(out, flags);
        Put16(out, 0);  // stored
        Put32(out, kDosTime);
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, std::uint32_t(entry.name.size()));
        Put16(out, 0);
        out += entry.name;
        out += entry.data;

        Put32(central, 0x02014B50);
        Put16(central, 20);  // made by: MS-DOS
        Put16(central, 10);
        Put16(central, flags);
        Put16(central, 0);
        Put32(central, kDosTime);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, std::uint32_t(entry.name.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, entry.folder ? 0x10 : 0x20);
        Put32(central, offset);
        central += entry.name;
    }
    const std::uint32_t centralOffset = std::uint32_t(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, std::uint32_t(entries.size()));
    Put16(out, std::uint32_t(entries.size()));
    Put32(out, std::uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(file);
}

}  // namespace varneth::testing
