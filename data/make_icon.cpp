// Build-time tool: the program's icon, made from the game's own lit lamp. The game's images
// are built as at every start (BuildSprites, on a scripted platform), and the lit lamp is laid
// on the light cyan field as on the board, then enlarged by a whole factor so it stays crisp.
//
// usage: make_icon SIZE OUT.png

#include <charconv>
#include <iostream>
#include <string_view>

#include "state/program.h"
#include "platform/drive.h"
#include "platform/headless/headless_front_end.h"
#include "platform/headless/snapshot.h"
#include "platform/platform.h"
#include "screen/sprites.h"

namespace {

constexpr std::uint8_t kField = 11;  // light cyan; the lamp's 6 shows 6 XOR 11 = 13 on it

ragy::Image LitLamp() {
  ragy::HeadlessFrontEnd frontEnd(ragy::Script{}, ".");
  ragy::Drive drive(".", {});
  ragy::Platform io(frontEnd, drive);
  ragy::Program p{io, ragy::State{}};
  io.EnterGraphicsMode();
  ragy::BuildSprites(p);
  return p.s.LampOnSprite;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  const std::string_view arg = argc == 3 ? argv[1] : "";
  if (std::from_chars(arg.data(), arg.data() + arg.size(), size).ec != std::errc{} || size < 11) {
    std::cerr << "usage: make_icon SIZE OUT.png\n";
    return 2;
  }
  const ragy::Image lamp = LitLamp();
  // The lamp with one pixel of field around it, as it sits in its cell.
  const int cell = lamp.width + 2;
  const int scale = size / cell;
  const int offset = (size - scale * lamp.width) / 2;
  ragy::IndexedPicture icon{size,
                            size,
                            std::vector<std::uint8_t>(static_cast<std::size_t>(size * size), kField),
                            {ragy::kEgaPalette.begin(), ragy::kEgaPalette.end()}};
  for (int y = 0; y < lamp.height * scale; ++y) {
    for (int x = 0; x < lamp.width * scale; ++x) {
      icon.indices[static_cast<std::size_t>((offset + y) * size + offset + x)] =
          lamp.At(x / scale, y / scale) ^ kField;
    }
  }
  if (!ragy::WritePng(argv[2], icon)) {
    std::cerr << "make_icon: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
