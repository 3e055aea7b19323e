#pragma once

#include <cstdint>
#include <span>

#include "platform/machine/indexed_picture.h"

namespace ragy {

// The smallest rectangle of pixels in which `after` differs from `before`: all of it when
// their sizes or palettes differ, an empty one (width 0) when nothing changed.
struct PictureArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureArea&) const = default;
};
PictureArea ChangedArea(const IndexedPicture& before, const IndexedPicture& after);

// A picture where another keeps it (a screen's own pixels): its size, its palette indices row
// after row, and its colours, 0xRRGGBB.
struct PictureView {
  int width = 0;
  int height = 0;
  const std::uint8_t* indices = nullptr;
  std::span<const std::uint32_t> palette;
};
// Makes `picture` the same as `now`, and gives where it changed, as ChangedArea does. Only that
// rectangle is copied: a frame is mostly the picture before, and the page's program copies byte
// by byte.
PictureArea Follow(IndexedPicture& picture, const PictureView& now);

}  // namespace ragy
