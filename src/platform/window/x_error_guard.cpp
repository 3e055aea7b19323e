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
std::atomic<bool> goOnIfLost{false};
std::atomic<bool> connectionLost{false};
std::atomic<Display*> watchedDisplay{nullptr};  // the one connection given an exit handler

[[noreturn]] void EndWithLastWords() {
  const auto words = lastWords.exchange(nullptr);
  std::_Exit(words ? words(lastWordsContext.load()) : 0);
}

// A window manager's kill may close the program's connection to the server instead (as
// xkill does), or the display may go. Xlib ends the process once this handler returns, unless
// the exit handler below returns in its turn: so it returns only while the run waits for work
// that must be done all the same (a result that waits for the table's lock), and the run
// ends once that work is done, as when its window is destroyed. Otherwise the run's last
// words (its recording put in place) come first, and the process ends.
int OnXConnectionLost(Display* display) {
  if (!goOnIfLost.load() || display != watchedDisplay.load()) EndWithLastWords();
  connectionLost.store(true);
  windowLost.store(true);
  return 0;
}

// After the connection is lost, every request on it fails at once without a word.
void OnXConnectionExit(Display*, void*) {
  if (!connectionLost.load()) EndWithLastWords();
}

}  // namespace

XErrorGuard::XErrorGuard() {
  windowLost.store(false);
  connectionLost.store(false);
  goOnIfLost.store(false);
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
  XSetIOErrorExitHandler(info.info.x11.display, &OnXConnectionExit, nullptr);
  watchedDisplay.store(info.info.x11.display);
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
  watchedDisplay.store(nullptr);
  lastWords.store(nullptr);
}

bool XErrorGuard::Lost() const { return active_ && windowLost.load(); }
bool XErrorGuard::ConnectionLost() const { return active_ && connectionLost.load(); }

void XErrorGuard::GoOnIfLost(bool goOn) {
  goOnIfLost.store(goOn);
  // Lost before this wait began: the run had gone on, and ends at its next chance.
}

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
bool XErrorGuard::ConnectionLost() const { return false; }
void XErrorGuard::GoOnIfLost(bool) {}
void XErrorGuard::Look(const SDL_SysWMmsg*) {}
void XErrorGuard::OnConnectionLost(int (*)(void*), void*) {}
void XErrorGuard::Settle() {}

#endif

}  // namespace ragy
