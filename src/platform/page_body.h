#pragma once
// A page's body as it arrives, held in memory within a cap. It is read to the end of the
// connection as fast as with a Content-Length: the buffer starts at the announced length (or
// small) and, once a body outgrows a megabyte, jumps straight to room for the largest body the
// cap allows, so the bytes are copied at most once and memory grows only as they arrive.
#include <cstddef>
#include <string>

namespace varneth::platform {

class PageBody {
  public:
    explicit PageBody(std::size_t cap) : cap_(cap) {}

    // The Content-Length of the response, before its first piece: the first buffer's size.
    // False when the length alone passes the cap.
    bool Announce(std::size_t length);
    // False, and nothing appended, when the body would pass the cap (or memory ran out).
    bool Append(const char* data, std::size_t length);
    [[nodiscard]] std::size_t size() const { return bytes_.size(); }
    [[nodiscard]] std::string Take() { return std::move(bytes_); }
    // Drops what arrived and its memory.
    void Release() { std::string().swap(bytes_); }

  private:
    void Reserve(std::size_t capacity);

    std::size_t cap_;
    std::string bytes_;
};

}  // namespace varneth::platform
