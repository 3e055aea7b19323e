// Build-time tool: the program's icon, made from the game's own lit lamp (LampIcon).
//
// usage: make_icon SIZE OUT.png

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/headless/snapshot.h"
#include "screen/lamp_icon.h"

int main(int argc, char** argv) {
  int size = 0;
  const std::string_view arg = argc == 3 ? argv[1] : "";
  if (std::from_chars(arg.data(), arg.data() + arg.size(), size).ec != std::errc{} || size < 11) {
    std::cerr << "usage: make_icon SIZE OUT.png\n";
    return 2;
  }
  std::string error;
  if (!ragy::WritePng(argv[2], ragy::LampIcon(size), error)) {
    std::cerr << "make_icon: " << error << "\n";
    return 1;
  }
  return 0;
}
