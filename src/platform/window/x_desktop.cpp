/*
 * Answers two questions about the desktop by reading window properties from the X server over
 * SDL's own connection. The helpers each make one property request, check its type and format
 * before trusting the data, and free what Xlib allocated. HasWindowManager follows an id from the
 * root window to the manager's own window; FrameBeforeShown sends a request to the root window,
 * then polls the window's property until an answer or the deadline. Built without X11, both give
 * fixed answers.
 */
#include "platform/window/x_desktop.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <thread>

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
    // Xlib hands format 32 items over as C longs, even where a long has 64 bits, so the data is
    // read as Window, which is that wide, and not as a 32-bit integer.
    found = *reinterpret_cast<Window*>(data);
  }
  if (data) XFree(data);
  return found;
}

// Whether the manager lists `atom` in the root window's _NET_SUPPORTED.
bool Supported(Display* display, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False),
                         0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32 && data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    // The request reads at most 4096 items, so an atom listed beyond them counts as not supported.
    found = std::find(atoms, atoms + count, atom) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

// Empty while the property is not set, which FrameBeforeShown takes as a reason to look again.
std::optional<FrameWidths> FrameExtents(Display* display, Window window, Atom extents) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<FrameWidths> frame;
  if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4 && data) {
    // Left, right, top, bottom; a manager's nonsense is taken as no answer.
    const auto* v = reinterpret_cast<const long*>(data);
    const auto sane = [](long w) { return w >= 0 && w < 4096; };
    if (sane(v[0]) && sane(v[1]) && sane(v[2]) && sane(v[3])) {
      // The property's order differs from the struct's: 2, 3, 30, 4 becomes top 30, left 2, bottom
      // 4, right 3.
      frame = FrameWidths{static_cast<int>(v[2]), static_cast<int>(v[0]), static_cast<int>(v[3]),
                          static_cast<int>(v[1])};
    }
  }
  if (data) XFree(data);
  return frame;
}

}  // namespace

bool HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the struct the caller has, so it must be set
  // before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // The id may belong to a window already destroyed; the second CheckWindow then fails with
  // BadWindow, which XErrorGuard's handler drops, and yields 0.
  const Window child = CheckWindow(display, DefaultRootWindow(display), check);
  // A manager that has gone leaves a stale property; its own window names itself while it runs.
  return child != 0 && CheckWindow(display, child, check) == child;
}

std::optional<FrameWidths> FrameBeforeShown(SDL_Window* window, int waitMs) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* display = info.info.x11.display;
  const Window own = info.info.x11.window;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  // Without this check, a manager that ignores the request would cost the whole of `waitMs` at
  // each call.
  if (!Supported(display, request)) return std::nullopt;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = own;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  // These masks on the root window are how a client's message reaches the window manager, which
  // selects for them there.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display);
  // Each look is a round trip to the server; the manager answers within a few of them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // The property is read before the clock, so even a `waitMs` of 0 gets one look.
  for (;;) {
    if (auto frame = FrameExtents(display, own, extents)) return frame;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
}

#else

bool HasWindowManager(SDL_Window*) { return true; }

std::optional<FrameWidths> FrameBeforeShown(SDL_Window*, int) { return std::nullopt; }

#endif

}  // namespace ragy
