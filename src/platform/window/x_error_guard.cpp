#include "platform/window/x_error_guard.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdlib>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#endif

namespace ragy {

#ifdef SDL_VIDEO_DRIVER_X11
namespace {

// Xlib's error handler is a plain function and takes no user data, so what it needs and what
// it saw live here: the one window watched at a time, set by the guard, read by the handler.
std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> windowLost{false};
std::atomic<XErrorHandler> previousHandler{nullptr};
std::atomic<XIOErrorHandler> previousIoHandler{nullptr};

int OnXError(Display* display, XErrorEvent* error) {
  const unsigned long watched = watchedWindow.load();
  if (watched != 0 && error->resourceid == watched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)) {
    windowLost.store(true);
    return 0;
  }
  // Another client's window may go at any moment, between the time its id is learnt and a
  // request on it (a window manager killed leaves its id on the root window): the request
  // fails, and the game goes on as if it had found nothing there.
  if (error->resourceid != watched && (error->error_code == BadWindow || error->error_code == BadDrawable))
    return 0;
  const XErrorHandler previous = previousHandler.load();
  return previous ? previous(display, error) : 0;
}

std::atomic<int (*)(void*)> lastWords{nullptr};
std::atomic<void*> lastWordsContext{nullptr};

// A window manager's kill may close the program's connection to the server instead (as
// xkill does), or the display may go. Xlib then ends the process once this handler returns;
// it must not return. The run's last words (its recording put in place) come first.
int OnXConnectionLost(Display*) {
  const auto words = lastWords.exchange(nullptr);
  std::_Exit(words ? words(lastWordsContext.load()) : 0);
}

}  // namespace

XErrorGuard::XErrorGuard() {
  windowLost.store(false);
  watchedWindow.store(0);
  previousHandler.store(XSetErrorHandler(&OnXError));
  previousIoHandler.store(XSetIOErrorHandler(&OnXConnectionLost));
}

void XErrorGuard::Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  active_ = true;
  display_ = info.info.x11.display;
  watchedWindow.store(info.info.x11.window);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void XErrorGuard::OnConnectionLost(int (*words)(void*), void* context) {
  lastWordsContext.store(context);
  lastWords.store(words);
}

XErrorGuard::~XErrorGuard() {
  // Back to the handler before, unless one was set over this one since.
  const XErrorHandler current = XSetErrorHandler(previousHandler.exchange(nullptr));
  if (current != &OnXError) XSetErrorHandler(current);
  XSetIOErrorHandler(previousIoHandler.exchange(nullptr));
  watchedWindow.store(0);
  lastWords.store(nullptr);
}

bool XErrorGuard::Lost() const { return active_ && windowLost.load(); }

void XErrorGuard::Look(const SDL_SysWMmsg* message) {
  if (!active_ || !message || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message->msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == watchedWindow.load())
    windowLost.store(true);
}

void XErrorGuard::Settle() {
  if (active_) XSync(static_cast<Display*>(display_), False);
}

#else

XErrorGuard::XErrorGuard() = default;
void XErrorGuard::Watch(SDL_Window*) {}
XErrorGuard::~XErrorGuard() = default;
bool XErrorGuard::Lost() const { return false; }
void XErrorGuard::Look(const SDL_SysWMmsg*) {}
void XErrorGuard::OnConnectionLost(int (*)(void*), void*) {}
void XErrorGuard::Settle() {}

#endif

}  // namespace ragy
