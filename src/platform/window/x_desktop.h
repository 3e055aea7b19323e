#pragma once

#include <SDL.h>

#include <optional>

namespace ragy {

// Whether a window manager looks after the window (under X11: one that announces itself on
// the root window, as EWMH asks). Without one, SDL's desktop fullscreen changes nothing on the
// screen but SDL's idea of the window's size. Elsewhere than X11 the answer is yes.
bool HasWindowManager(SDL_Window* window);

// The widths of the frame that the window manager puts around a window, in pixels.
struct FrameWidths {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The frame that the window manager will put around `window`, asked of it before the window is
// shown (EWMH's _NET_REQUEST_FRAME_EXTENTS), so that the window is placed once, before it is
// mapped. Empty when the manager does not offer the request or gives no answer within
// `waitMs` milliseconds, and elsewhere than X11.
std::optional<FrameWidths> FrameBeforeShown(SDL_Window* window, int waitMs);

}  // namespace ragy
