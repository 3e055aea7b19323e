#pragma once

#include "platform/indexed_picture.h"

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

}  // namespace ragy
