#pragma once

#include <string>
#include <vector>

namespace ragy {

// A notice as the window writes it under the picture, in the game's own 8x8 font: its lines in
// code page bytes, each glyph enlarged `scale` times. A notice holds a line in English and one
// in Hungarian; a line too long for the width is broken, at a blank where there is one.
struct NoticeLines {
  int scale = 1;
  std::vector<std::string> lines;
  // The strip under the picture that holds them (0 for no notice), in drawable pixels.
  int Height() const;
  // Where line `i` starts below the strip's top.
  int LineTop(int i) const;
};

// The notice (UTF-8) fitted to a drawable of `width` x `height` pixels: larger on a taller one,
// smaller where a line would not fit the width. A character that the code
// page does not hold is written as "?".
NoticeLines FitNotice(const std::string& notice, int width, int height);

}  // namespace ragy
