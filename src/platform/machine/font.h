#pragma once

#include <array>
#include <cstdint>

namespace ragy {

// One 8x8 glyph: a byte per row, the top row first, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

// The glyph that shows a code page byte (compiled in from the console font at build time).
const Glyph& GlyphOf(std::uint8_t byte);

}  // namespace ragy
