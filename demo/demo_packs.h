#pragma once
// The demo's packs, written in memory with libarchive: zips with UTF-8 names or with code-page-936
// names and no UTF-8 flag (as many uploads are), zips whose entries need a passphrase, and 7z.
// RAR is the one format libarchive cannot write; the demo takes it from the tests' stored writer.
#include <string>
#include <vector>

namespace varneth::demo {

struct PackFile {
    std::string name;  // UTF-8; '/' between folders
    std::string data;
};

enum class ZipNames { Utf8, CodePage936 };

// `passphrase`: when not empty, every entry is encrypted with it (traditional zip encryption).
std::string MakeZip(const std::vector<PackFile>& files, ZipNames names,
                    const std::string& passphrase = {});
std::string Make7z(const std::vector<PackFile>& files);

}  // namespace varneth::demo
