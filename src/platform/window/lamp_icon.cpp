#include "platform/window/lamp_icon.h"

#include "game/program.h"
#include "platform/drive.h"
#include "platform/headless/headless_front_end.h"
#include "platform/platform.h"
#include "screen/sprites.h"

namespace ragy {
namespace {

constexpr std::uint8_t kField = 11;  // light cyan; the lamp's 6 shows 6 XOR 11 = 13 on it

Image LitLamp() {
  HeadlessFrontEnd frontEnd(Script{}, ".");
  Drive drive(".", {});
  Platform io(frontEnd, drive);
  Program p{io, State{}};
  io.EnterGraphicsMode();
  BuildSprites(p);
  return p.s.LampOnSprite;
}

}  // namespace

IndexedPicture LampIcon(int size) {
  const Image lamp = LitLamp();
  // The lamp with one pixel of field around it, as it sits in its cell.
  const int cell = lamp.width + 2;
  const int scale = std::max(1, size / cell);
  const int offset = std::max(0, (size - scale * lamp.width) / 2);
  IndexedPicture icon{size,
                      size,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(size * size), kField),
                      {kEgaPalette.begin(), kEgaPalette.end()}};
  for (int y = 0; y < lamp.height * scale && offset + y < size; ++y) {
    for (int x = 0; x < lamp.width * scale && offset + x < size; ++x) {
      icon.indices[static_cast<std::size_t>((offset + y) * size + offset + x)] =
          lamp.At(x / scale, y / scale) ^ kField;
    }
  }
  return icon;
}

}  // namespace ragy
