#pragma once

#include <SDL.h>

namespace ragy {

// Whether a window manager looks after the window (under X11: one that announces itself on
// the root window, as EWMH asks). Without one, SDL's desktop fullscreen changes nothing on the
// screen but SDL's idea of the window's size. Elsewhere than X11 the answer is yes.
bool HasWindowManager(SDL_Window* window);

}  // namespace ragy
