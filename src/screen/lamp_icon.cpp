#include "screen/lamp_icon.h"

#include <algorithm>

#include "platform/drive.h"
#include "platform/front_end.h"
#include "platform/platform.h"
#include "screen/sprites.h"
#include "state/program.h"

namespace ragy {
namespace {

constexpr std::uint8_t kField = 11;  // light cyan; the lamp's 6 shows 6 XOR 11 = 13 on it

// Building the images needs a platform to draw on, but nothing is shown and no key is read.
class NoFrontEnd : public FrontEnd {
 public:
  void Pump(Keyboard&, const Video&) override {}
  std::int32_t TimeOfDay() override { return 0; }
};

Image LitLamp() {
  NoFrontEnd frontEnd;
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

IndexedPicture LampIconPixels() { return LampIcon(LitLamp().width + 2); }

}  // namespace ragy
