#pragma once

#include <SDL.h>

namespace ragy {

// A window destroyed from outside (a window manager's kill, `xdotool windowclose`) makes every
// later request on it fail, and Xlib's own handler of that error prints it and ends the
// process with status 1. While the guard lives, the errors about the window are dropped and
// noted instead, so the run can end as by the close button. An error about a window of
// another client (one gone since its id was read) is dropped too: the request that met it
// has failed, and nothing else follows. Elsewhere than X11 it does nothing.
//
// It must be made before SDL_Init and end after SDL_Quit: SDL puts back at its end the handler
// that it found at its start, and only then closes its connections, whose last errors would
// otherwise reach Xlib's own handler.
class XErrorGuard {
 public:
  XErrorGuard();
  // Watches `window` from now on.
  void Watch(SDL_Window* window);
  ~XErrorGuard();
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;

  // Whether the window is gone: an error named it, or the server said it was destroyed.
  bool Lost() const;
  // Looks at a raw event of the window system (SDL_SYSWMEVENT) for the window's destruction.
  void Look(const SDL_SysWMmsg* message);
  // What the run does when its connection to the display is lost (a display gone, or a kill
  // that closes the connection, as xkill does): Xlib ends the process then, so `lastWords`
  // is called first with `context`, touching no window; the process ends with its status.
  void OnConnectionLost(int (*lastWords)(void*), void* context);
  // While `goOn` holds, a lost connection does not end the process: the window counts as
  // lost (Lost) and every later request fails at once, until the run ends at its next chance.
  void GoOnIfLost(bool goOn);
  // Whether the connection to the display was lost while the run went on.
  bool ConnectionLost() const;
  // Waits until the server has answered every request so far, so that their errors come in
  // while the guard lives (after the window is destroyed, before SDL closes the display).
  void Settle();

 private:
  bool active_ = false;
  void* display_ = nullptr;
};

}  // namespace ragy
