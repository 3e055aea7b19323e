// Build-time tool: the program's icon, made from the game's own lit lamp (LampIcon), or with
// --maskable the one for launchers that cut icons to their own shape (MaskableLampIcon).
//
// usage: make_icon [--maskable] SIZE OUT.png

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/headless/snapshot.h"
#include "screen/lamp_icon.h"

int main(int argc, char** argv) {
  const bool maskable = argc == 4 && std::string_view(argv[1]) == "--maskable";
  const int first = maskable ? 2 : 1;
  int size = 0;
  const std::string_view arg = argc == first + 2 ? argv[first] : "";
  if (std::from_chars(arg.data(), arg.data() + arg.size(), size).ec != std::errc{} || size < 11) {
    std::cerr << "usage: make_icon [--maskable] SIZE OUT.png\n";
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
