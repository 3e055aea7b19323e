/*
 * Finds the changed rows first, comparing whole rows from the top and from the bottom, then
 * narrows the columns within them.
 */
#include "platform/web/changed_area.h"

#include <algorithm>
#include <cstring>

namespace ragy {

PictureArea ChangedArea(const IndexedPicture& before, const IndexedPicture& after) {
  const PictureArea whole{0, 0, after.width, after.height};
  const auto size = static_cast<std::size_t>(after.width) * static_cast<std::size_t>(after.height);
  // The size checks also keep the row reads below inside both index arrays.
  if (before.width != after.width || before.height != after.height || before.palette != after.palette ||
      before.indices.size() != size || after.indices.size() != size) {
    return whole;
  }
  const auto row = [&](const IndexedPicture& picture, int y) {
    return picture.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width);
  };
  const auto rowChanged = [&](int y) {
    return std::memcmp(row(before, y), row(after, y), static_cast<std::size_t>(after.width)) != 0;
  };
  int top = 0;
  while (top < after.height && !rowChanged(top)) ++top;
  if (top == after.height) return {};
  // Row `top` differs, so the upward search stops there at the latest and needs no bounds check.
  int bottom = after.height - 1;
  while (!rowChanged(bottom)) --bottom;
  int left = after.width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const auto* was = row(before, y);
    const auto* is = row(after, y);
    // Only columns outside the range found so far can widen it: with `left` at 10, the next row is
    // searched from 0 to 9.
    for (int x = 0; x < left; ++x) {
      if (was[x] != is[x]) {
        left = x;
        break;
      }
    }
    for (int x = after.width - 1; x > right; --x) {
      if (was[x] != is[x]) {
        right = x;
        break;
      }
    }
  }
  return {left, top, std::max(right - left + 1, 0), bottom - top + 1};
}

}  // namespace ragy
