#pragma once

#include <cstdint>
#include <vector>

namespace ragy {

// A rectangular block of pixel values captured from the graphics screen.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row, top row first

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const Image&) const = default;
};

}  // namespace ragy
