#pragma once
// The pack's file as its window first saw it. A file removed, rewritten or replaced since then
// is not read on: what the window knows of it (its entries and their ids) may be of another
// file, and a list or an extraction made of both would be half of one and half of the other.
#include <filesystem>

#include <QString>

#include "pack/system/files_by_name.h"

namespace varneth {

class PackFileWatch {
  public:
    explicit PackFileWatch(std::filesystem::path file);

    enum class Change { None, Gone, Changed };
    [[nodiscard]] Change Now() const;
    // Empty while the file is as first seen; else why `what` ("读取", "解压") did not happen.
    [[nodiscard]] QString Refusal(const QString& what) const;

  private:
    std::filesystem::path file_;
    pack::native::FileFacts seen_;
};

}  // namespace varneth
