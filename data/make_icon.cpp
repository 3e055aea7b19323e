// Build-time tool: the program's icon, made from the game's own lit lamp (LampIcon), as a
// PNG of SIZE x SIZE pixels or, with "scalable", as an SVG of the same pixels; with --maskable,
// the PNG for launchers that cut icons to their own shape (MaskableLampIcon).
//
// usage: make_icon [--maskable] SIZE OUT.png
//        make_icon scalable OUT.svg

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/shared/snapshot.h"
#include "platform/shared/svg_picture.h"
#include "screen/lamp_icon.h"

int main(int argc, char** argv) {
  const bool maskable = argc == 4 && std::string_view(argv[1]) == "--maskable";
  const int first = maskable ? 2 : 1;
  const std::string_view arg = argc == first + 2 ? argv[first] : "";
  if (arg == "scalable" && !maskable) {
    std::ofstream out(argv[2], std::ios::binary);
    out << ragy::SvgOf(ragy::LampIconPixels());
    out.close();
    if (!out) {
      std::cerr << "make_icon: cannot write " << argv[2] << "\n";
      return 1;
    }
    return 0;
  }
  int size = 0;
  if (std::from_chars(arg.data(), arg.data() + arg.size(), size).ec != std::errc{} || size < 11) {
    std::cerr << "usage: make_icon [--maskable] SIZE OUT.png\n       make_icon scalable OUT.svg\n";
    return 2;
  }
  std::string error;
  if (!ragy::WritePng(argv[first + 1], maskable ? ragy::MaskableLampIcon(size) : ragy::LampIcon(size),
                      error)) {
    std::cerr << "make_icon: " << error << "\n";
    return 1;
  }
  return 0;
}
