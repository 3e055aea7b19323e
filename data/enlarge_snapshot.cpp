// Build-time tool: the software centres' screenshot. Reads the graphics screen of a snapshot
// (NAME.txt, as a script's snapshot line writes it) and writes it as a PNG enlarged FACTOR
// times, every pixel a square of FACTOR x FACTOR, in the colours of the snapshot's own PNG.
//
// usage: enlarge_snapshot SNAPSHOT.txt FACTOR OUT.png

#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/graphics_screen.h"
#include "platform/machine/indexed_picture.h"
#include "platform/shared/snapshot.h"

namespace {

// The pixels of a graphics snapshot; null for text that is not one.
std::optional<ragy::IndexedPicture> ScreenOf(std::istream& in) {
  constexpr int kWidth = ragy::GraphicsScreen::kWidth;
  constexpr int kHeight = ragy::GraphicsScreen::kHeight;
  std::string line;
  if (!std::getline(in, line) || line != "mode graphics") return std::nullopt;
  ragy::IndexedPicture screen{kWidth, kHeight, {}, {ragy::kEgaPalette.begin(), ragy::kEgaPalette.end()}};
  // Pixel value 0 shows the background colour, as on the screen.
  while (std::getline(in, line) && line != "pixels") {
    int background = 0;
    const std::string_view key = "background ";
    if (line.rfind(key, 0) != 0) continue;
    const auto [end, ec] = std::from_chars(line.data() + key.size(), line.data() + line.size(), background);
    if (ec != std::errc{} || end != line.data() + line.size() || background < 0 || background > 15)
      return std::nullopt;
    screen.palette[0] = ragy::kEgaPalette[static_cast<std::size_t>(background)];
  }
  for (int y = 0; y < kHeight; ++y) {
    if (!std::getline(in, line) || line.size() != kWidth) return std::nullopt;
    for (char c : line) {
      const std::string_view digits = "0123456789abcdef";
      const std::size_t value = digits.find(c);
      if (value == std::string_view::npos) return std::nullopt;
      screen.indices.push_back(static_cast<std::uint8_t>(value));
    }
  }
  return screen;
}

ragy::IndexedPicture Enlarged(const ragy::IndexedPicture& small, int factor) {
  ragy::IndexedPicture big{small.width * factor, small.height * factor, {}, small.palette};
  big.indices.reserve(static_cast<std::size_t>(big.width * big.height));
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      big.indices.push_back(small.indices[static_cast<std::size_t>(y / factor * small.width + x / factor)]);
  return big;
}

}  // namespace

int main(int argc, char** argv) {
  int factor = 0;
  const std::string_view arg = argc == 4 ? argv[2] : "";
  if (std::from_chars(arg.data(), arg.data() + arg.size(), factor).ec != std::errc{} || factor < 1 ||
      factor > 16) {
    std::cerr << "usage: enlarge_snapshot SNAPSHOT.txt FACTOR OUT.png   (FACTOR 1 to 16)\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::optional<ragy::IndexedPicture> screen = ScreenOf(in);
  if (!screen) {
    std::cerr << "enlarge_snapshot: " << argv[1] << " is not a snapshot of the graphics screen\n";
    return 1;
  }
  std::string error;
  if (!ragy::WritePng(argv[3], Enlarged(*screen, factor), error)) {
    std::cerr << "enlarge_snapshot: " << error << "\n";
    return 1;
  }
  return 0;
}
