// Build-time tool: the program's first picture (the instructions screen), drawn by the program
// itself on a front end that stops it there, written for the page, which shows it at once while
// its program still loads (src/platform/web/CMakeLists.txt puts it into page.js in base64).
//
// usage: make_first_picture OUT
//
// The picture goes in 8x8 tiles of one bit a pixel (the most significant on the left; a 1 is
// the second colour). OUT holds, byte by byte: the picture's width and height in tiles, its two
// colours as R, G, B, the number of distinct tiles, each of those tiles as its 8 rows, and the
// number of each tile of the picture, row by row. The page's decoding is showFirstPicture in
// page.js. A first picture that needs the drive, or that does not fit this form (more than two
// colours, more than 255 distinct tiles or tiles across or down), is refused: the page would
// show what the program does not.

#include <fstream>
#include <iostream>
#include <string>

#include "first_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_first_picture OUT\n";
    return 2;
  }
  std::string error;
  const auto picture = ragy::FirstPictureShown(error);
  const std::string encoded = picture ? ragy::EncodedFirstPicture(*picture, error) : "";
  if (!error.empty()) {
    std::cerr << "make_first_picture: " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << encoded;
  out.close();
  if (!out) {
    std::cerr << "make_first_picture: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
