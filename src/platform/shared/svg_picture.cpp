/*
 * Turns an indexed picture into SVG text: one rectangle over the whole area in the commonest
 * index's colour, then a rectangle one unit high for each run of another index, row by row. SVG
 * paints later elements over earlier ones, so the ground has to come first.
 */
#include "platform/shared/svg_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace ragy {
namespace {

std::string Colour(std::uint32_t rgb) {
  std::array<char, 8> text{};
  // Seven characters and the closing null fill the eight bytes exactly; the mask holds the number
  // to six digits, so 0xFF gives #0000ff.
  std::snprintf(text.data(), text.size(), "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text.data();
}

std::string Rect(int x, int y, int w, int h, std::uint32_t rgb) {
  std::string out = "<rect";
  if (x != 0) out += " x=\"" + std::to_string(x) + "\"";
  if (y != 0) out += " y=\"" + std::to_string(y) + "\"";
  return out + " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" +
         Colour(rgb) + "\"/>\n";
}

}  // namespace

std::string SvgOf(const IndexedPicture& picture) {
  const int w = picture.width;
  const int h = picture.height;
  std::array<std::size_t, 256> uses{};
  for (std::uint8_t index : picture.indices) ++uses[index];
  // On a tie max_element gives the first, so the lowest index wins.
  const auto ground = static_cast<std::uint8_t>(std::max_element(uses.begin(), uses.end()) - uses.begin());
  const auto rgb = [&](std::uint8_t index) {
    return index < picture.palette.size() ? picture.palette[index] : std::uint32_t{0};
  };
  const std::string size = std::to_string(w) + " " + std::to_string(h);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\" viewBox=\"0 0 " + size + "\" shape-rendering=\"crispEdges\">\n";
  out += Rect(0, 0, w, h, rgb(ground));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      const std::uint8_t index = picture.indices[static_cast<std::size_t>(y * w + x)];
      int end = x + 1;
      while (end < w && picture.indices[static_cast<std::size_t>(y * w + end)] == index) ++end;
      // With ground 3, a row 3 3 5 5 gives one rectangle at x 2, width 2.
      if (index != ground) out += Rect(x, y, end - x, 1, rgb(index));
      x = end;
    }
  }
  return out + "</svg>\n";
}

}  // namespace ragy
