#pragma once

#include "platform/machine/indexed_picture.h"

namespace ragy {

// The program's icon, SIZE x SIZE pixels: the game's own lit lamp, built as at every start,
// on the light cyan field as it sits in its cell, enlarged by a whole factor to stay crisp.
// The window sets it on itself (main hands it over); the installation ships it for the desktop.
IndexedPicture LampIcon(int size);

// The same lamp for a launcher that cuts icons to its own shape ("maskable"): the field fills
// the whole picture, and the lamp lies within the circle of 80 % of its width that every such
// shape keeps.
IndexedPicture MaskableLampIcon(int size);

// The icon at its smallest, one pixel for each of the lamp's: the pixels that every size of
// LampIcon enlarges, and that the scalable icon draws.
IndexedPicture LampIconPixels();

}  // namespace ragy
