#pragma once

#include <cstdint>

#include "platform/machine/graphics_screen.h"
#include "platform/machine/text_screen.h"

namespace ragy {

// The display as a front end shows it: the mode in force and both screens.
struct Video {
  enum class Mode { kText, kGraphics };

  Mode mode = Mode::kText;
  TextScreen text;
  GraphicsScreen graphics;
  std::uint64_t version = 0;  // raised by every change, so a front end redraws only on change

  TextSurface& Surface() { return mode == Mode::kText ? static_cast<TextSurface&>(text) : graphics; }
};

}  // namespace ragy
