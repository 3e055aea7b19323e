#pragma once

#include <cstddef>
#include <string_view>

namespace ragy {

// Bytes read in pieces, so that a reader holds only what it needs of a file of any size.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`; 0 at the end. A failure throws.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// The bytes of a string held elsewhere.
class ViewSource : public ByteSource {
 public:
  explicit ViewSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = bytes_.copy(buffer, size);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};

}  // namespace ragy
