// Build-time tool: the program's icon, made from the game's own lit lamp (LampIcon), as a
// PNG of SIZE x SIZE pixels or, with "scalable", as an SVG of the same pixels.
//
// usage: make_icon SIZE OUT.png
//        make_icon scalable OUT.svg

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/headless/snapshot.h"
#include "platform/headless/svg_picture.h"
#include "screen/lamp_icon.h"

int main(int argc, char** argv) {
  const std::string_view arg = argc == 3 ? argv[1] : "";
  if (arg == "scalable") {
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
    std::cerr << "usage: make_icon SIZE OUT.png\n       make_icon scalable OUT.svg\n";
    return 2;
  }
  std::string error;
  if (!ragy::WritePng(argv[2], ragy::LampIcon(size), error)) {
    std::cerr << "make_icon: " << error << "\n";
    return 1;
  }
  return 0;
}
