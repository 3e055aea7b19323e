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
// `room`, when given, is the height of the strip that holds it: the glyphs are made smaller
// until the lines fit it, as far as that goes.
NoticeLines FitNotice(const std::string& notice, int width, int height, int room = 0);

// The room kept under the picture of a drawable `height` pixels tall for a notice, whether one
// is shown or not: two lines at the scale that FitNotice gives for that height. The picture
// then keeps its place and size when a notice comes or goes.
int NoticeRoom(int height);
// The least drawable height that leaves `pictureHeight` pixels above the notice's room.
int HeightWithNoticeRoom(int pictureHeight);

}  // namespace ragy
