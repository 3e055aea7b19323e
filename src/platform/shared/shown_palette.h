#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/machine/indexed_picture.h"

namespace ragy {

// The colours a front end shows the screen's values in. The game, its snapshots, screenshots'
// originals and recordings know only the values; the palette is the player's choice of how
// they look.
enum class Palette { kEga, kContrast };

// The EGA palette's values as the game uses them, lifted apart so that the lamps, the cursor and
// every text stand at 4.5:1 at least against what lies behind them: the screen black (3, and 7,
// the background of the half's end), the field white (11), the lamps dark (13), the red of the
// key labels and the cursor (12) halfway between black and white. Values the graphics screen never
// shows keep their EGA colours.
inline constexpr std::array<std::uint32_t, 16> kContrastPalette = {
    0x000000, 0x7878FF, 0x00AA00, 0x000000, 0xAA0000, 0xC040C0, 0xC8741E, 0x000000,
    0x555555, 0x4A8CFF, 0x55FF55, 0xFFFFFF, 0xEC0000, 0x8B008B, 0xFFFF55, 0xFFFFFF};

inline const std::array<std::uint32_t, 16>& ColoursOf(Palette palette) {
  return palette == Palette::kContrast ? kContrastPalette : kEgaPalette;
}

// "ega" or "contrast", as the command line and the window's setting name them.
inline std::optional<Palette> ParsePalette(std::string_view name) {
  if (name == "ega") return Palette::kEga;
  if (name == "contrast") return Palette::kContrast;
  return std::nullopt;
}

inline std::string_view PaletteName(Palette palette) {
  return palette == Palette::kContrast ? "contrast" : "ega";
}

}  // namespace ragy
