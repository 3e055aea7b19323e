#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine/video.h"

namespace ragy {

// What the screens say, for a front end that tells it in words rather than pixels: the code
// page's byte on every text cell of the 80x25 text screen and of the graphics screen's 40x25
// cells, as the game last wrote them.
struct ScreenText {
  bool graphics = false;  // the graphics screen is shown, else the text screen
  std::array<std::uint8_t, TextScreen::kColumns * TextScreen::kRows> text{};
  std::array<std::uint8_t, GraphicsScreen::kColumns * GraphicsScreen::kRows> cells{};

  bool operator==(const ScreenText&) const = default;
};

ScreenText ScreenTextOf(const Video& video);

// The rows of the screen shown, in UTF-8, each without the blanks at its end, one per line
// (a '\n' between two rows).
std::string ShownLines(const ScreenText& screen);

}  // namespace ragy
