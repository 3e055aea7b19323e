#include "platform/web/changed_area.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ragy {
namespace {

// The scans go eight bytes at a time: the C library of a build for size (the page's program)
// compares byte by byte, and a picture is compared whole at every frame.
constexpr std::size_t kWord = sizeof(std::uint64_t);

std::uint64_t WordAt(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, kWord);
  return word;
}

// Where the first `n` bytes of `a` and `b` first differ, or `n`.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  while (i + kWord <= n && WordAt(a + i) == WordAt(b + i)) i += kWord;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// One past where the first `n` bytes of `a` and `b` last differ, or 0.
std::size_t EndOfDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  while (n >= kWord && WordAt(a + n - kWord) == WordAt(b + n - kWord)) n -= kWord;
  while (n > 0 && a[n - 1] == b[n - 1]) --n;
  return n;
}

// Whether `before` has the size and the colours of `after`, and all its pixels.
bool SameShape(const IndexedPicture& before, const PictureView& after) {
  const auto size = static_cast<std::size_t>(after.width) * static_cast<std::size_t>(after.height);
  return before.width == after.width && before.height == after.height && before.indices.size() == size &&
         std::equal(before.palette.begin(), before.palette.end(), after.palette.begin(), after.palette.end());
}

// ChangedArea of two pictures of the same shape.
PictureArea Changed(const IndexedPicture& before, const PictureView& after) {
  const auto width = static_cast<std::size_t>(after.width);
  const auto row = [&](const std::uint8_t* indices, int y) { return indices + static_cast<std::size_t>(y) * width; };
  const auto was = [&](int y) { return row(before.indices.data(), y); };
  const auto is = [&](int y) { return row(after.indices, y); };
  const auto rowChanged = [&](int y) { return FirstDifference(was(y), is(y), width) != width; };
  int top = 0;
  while (top < after.height && !rowChanged(top)) ++top;
  if (top == after.height) return {};
  int bottom = after.height - 1;
  while (!rowChanged(bottom)) --bottom;
  std::size_t left = width;
  std::size_t end = 0;
  for (int y = top; y <= bottom; ++y) {
    left = std::min(left, FirstDifference(was(y), is(y), left));
    end += EndOfDifference(was(y) + end, is(y) + end, width - end);
  }
  // The top row changed somewhere, so left < end.
  return {static_cast<int>(left), top, static_cast<int>(end - left), bottom - top + 1};
}

}  // namespace

PictureArea ChangedArea(const IndexedPicture& before, const IndexedPicture& after) {
  const PictureView view{after.width, after.height, after.indices.data(), after.palette};
  const auto size = static_cast<std::size_t>(after.width) * static_cast<std::size_t>(after.height);
  if (after.indices.size() != size || !SameShape(before, view)) return {0, 0, after.width, after.height};
  return Changed(before, view);
}

PictureArea Follow(IndexedPicture& picture, const PictureView& now) {
  const auto width = static_cast<std::size_t>(now.width);
  if (!SameShape(picture, now)) {
    picture.width = now.width;
    picture.height = now.height;
    picture.indices.assign(now.indices, now.indices + width * static_cast<std::size_t>(now.height));
    picture.palette.assign(now.palette.begin(), now.palette.end());
    return {0, 0, now.width, now.height};
  }
  const PictureArea area = Changed(picture, now);
  for (int y = area.y; y < area.y + area.height; ++y) {
    const auto at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(area.x);
    std::copy_n(now.indices + at, area.width, picture.indices.data() + at);
  }
  return area;
}

}  // namespace ragy
