#pragma once

#include <string>

#include "platform/machine/graphics_screen.h"

namespace ragy::test {

// Reads text cells of the graphics screen back by matching their pixels (ink: not 0) with the
// font's glyphs; gives UTF-8, "?" for a cell that shows no glyph.
std::string TextAt(const GraphicsScreen& screen, int row, int column, int length);

}  // namespace ragy::test
