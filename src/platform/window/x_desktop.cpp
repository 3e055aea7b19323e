#include "platform/window/x_desktop.h"

#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace ragy {

#ifdef SDL_VIDEO_DRIVER_X11
namespace {

// The window that `owner`'s _NET_SUPPORTING_WM_CHECK names, or 0.
Window CheckWindow(Display* display, Window owner, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data) {
    found = *reinterpret_cast<Window*>(data);
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

bool HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window child = CheckWindow(display, DefaultRootWindow(display), check);
  // A manager that has gone leaves a stale property; its own window names itself while it runs.
  return child != 0 && CheckWindow(display, child, check) == child;
}

#else

bool HasWindowManager(SDL_Window*) { return true; }

#endif

}  // namespace ragy
