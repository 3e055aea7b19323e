// The program's icons: the PNG sizes and the scalable drawing show the same pixels of the lit
// lamp.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/shared/svg_picture.h"
#include "screen/lamp_icon.h"

namespace ragy {
namespace {

// Paints the squares of an SVG that SvgOf wrote, in order, onto a picture of its size.
IndexedPicture Painted(const std::string& svg, const std::vector<std::uint32_t>& palette) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(svg, m, std::regex(R"re(viewBox="0 0 (\d+) (\d+)")re")));
  IndexedPicture out{std::stoi(m[1]), std::stoi(m[2]), {}, palette};
  out.indices.assign(static_cast<std::size_t>(out.width * out.height), 0xFF);
  const std::regex rect(
      R"re(<rect(?: x="(\d+)")?(?: y="(\d+)")? width="(\d+)" height="(\d+)" fill="#([0-9a-f]{6})"/>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
    const std::smatch& r = *it;
    const int x = r[1].matched ? std::stoi(r[1]) : 0;
    const int y = r[2].matched ? std::stoi(r[2]) : 0;
    const auto rgb = static_cast<std::uint32_t>(std::stoul(r[5], nullptr, 16));
    std::uint8_t index = 0;
    while (index < palette.size() && palette[index] != rgb) ++index;
    for (int j = y; j < y + std::stoi(r[4]); ++j)
      for (int i = x; i < x + std::stoi(r[3]); ++i)
        out.indices[static_cast<std::size_t>(j * out.width + i)] = index;
  }
  return out;
}

TEST(ScalableIcon, DrawsEveryPixelOfThePicture) {
  const IndexedPicture small{4, 2, {1, 1, 2, 1, 0, 1, 1, 2}, {0x000000, 0x55ffff, 0xff55ff}};
  EXPECT_EQ(Painted(SvgOf(small), small.palette).indices, small.indices);
  const IndexedPicture lamp = LampIconPixels();
  EXPECT_EQ(Painted(SvgOf(lamp), lamp.palette).indices, lamp.indices);
}

// Each installed PNG size is the same lamp, every pixel of it a whole square, on the field.
TEST(ScalableIcon, HasThePixelsOfEveryPngSize) {
  const IndexedPicture pixels = LampIconPixels();
  const std::uint8_t field = pixels.indices[0];
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const IndexedPicture icon = LampIcon(size);
    const int scale = size / pixels.width;
    // The lamp is where the field is not; in the smallest picture it starts one pixel in.
    int left = size, top = size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (icon.indices[static_cast<std::size_t>(y * size + x)] != field)
          left = std::min(left, x), top = std::min(top, y);
    int differ = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int i = (x - left + scale) / scale, j = (y - top + scale) / scale;
        const bool inside = x >= left - scale && y >= top - scale && i < pixels.width && j < pixels.height;
        const std::uint8_t want =
            inside ? pixels.indices[static_cast<std::size_t>(j * pixels.width + i)] : field;
        differ += icon.indices[static_cast<std::size_t>(y * size + x)] != want;
      }
    }
    EXPECT_EQ(differ, 0) << size << "x" << size;
  }
}

}  // namespace
}  // namespace ragy
