#pragma once

#include <string>

#include "platform/machine/indexed_picture.h"

namespace ragy {

// The picture as an SVG drawing of width x height units, one unit a pixel: its most frequent
// colour as the ground, every other pixel a square (runs along a row merged), edges kept crisp,
// so that it stays as sharp as the picture at every size.
std::string SvgOf(const IndexedPicture& picture);

}  // namespace ragy
