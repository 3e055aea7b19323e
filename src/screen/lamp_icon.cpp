#include "screen/lamp_icon.h"

#include <algorithm>
#include <cmath>

#include "platform/host/drive.h"
#include "platform/machine/front_end.h"
#include "platform/machine/platform.h"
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

// The lamp enlarged `scale` times in the middle of a SIZE x SIZE field.
IndexedPicture IconOf(const Image& lamp, int size, int scale) {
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

}  // namespace

IndexedPicture LampIcon(int size) {
  const Image lamp = LitLamp();
  // The lamp with one pixel of field around it, as it sits in its cell.
  const int cell = lamp.width + 2;
  return IconOf(lamp, size, std::max(1, size / cell));
}

IndexedPicture MaskableLampIcon(int size) {
  const Image lamp = LitLamp();
  // How far the lamp's farthest lit pixel reaches from its middle, in the lamp's pixels: the
  // farthest corner of that pixel counts.
  double reach = 0;
  for (int y = 0; y < lamp.height; ++y) {
    for (int x = 0; x < lamp.width; ++x) {
      if (lamp.At(x, y) == 0) continue;
      const double dx = std::max(std::abs(x - lamp.width / 2.0), std::abs(x + 1 - lamp.width / 2.0));
      const double dy = std::max(std::abs(y - lamp.height / 2.0), std::abs(y + 1 - lamp.height / 2.0));
      reach = std::max(reach, std::hypot(dx, dy));
    }
  }
  // A launcher may cut the icon down to the circle of 80 % of its width around the middle; one
  // pixel is kept for the lamp's place, rounded to whole pixels.
  const double safe = 0.4 * size - 1;
  return IconOf(lamp, size, std::max(1, static_cast<int>(safe / reach)));
}

IndexedPicture LampIconPixels() { return LampIcon(LitLamp().width + 2); }

}  // namespace ragy
