#include "platform/terminal/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace ragy {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// A signal handler sees only what lies in static storage: the one terminal that a game holds,
// set before the handlers and left alone while they are in place.
struct Held {
  int fd = -1;
  bool haveMode = false;
  termios mode{};
  char restore[256] = {};
  std::size_t restoreSize = 0;
  struct sigaction before[NSIG] = {};
};
Held held;
volatile std::sig_atomic_t endAsked = 0;

void AskEnd(int signal) { endAsked = signal; }

void GiveBackAndGoOn(int signal) {
  if (held.restoreSize > 0) {
    // Best effort: a terminal that is gone takes nothing.
    [[maybe_unused]] const ssize_t written = write(held.fd, held.restore, held.restoreSize);
  }
  if (held.haveMode) tcsetattr(held.fd, TCSANOW, &held.mode);
  // The handler that was there before (the default, or a sanitizer's report) takes it from here.
  sigaction(signal, &held.before[signal], nullptr);
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, &held.before[signal]);
}

}  // namespace

TerminalSignals::TerminalSignals(int fd) {
  held.fd = fd;
  held.haveMode = tcgetattr(fd, &held.mode) == 0;
  held.restoreSize = 0;
  endAsked = 0;
  // No SA_RESTART: a wait for a key ends at once.
  // A signal ignored when the game started (under nohup, say) stays ignored.
  for (int signal : kEndSignals) {
    Install(signal, AskEnd, 0);
    if (held.before[signal].sa_handler == SIG_IGN) sigaction(signal, &held.before[signal], nullptr);
  }
  for (int signal : kCrashSignals) Install(signal, GiveBackAndGoOn, 0);
}

TerminalSignals::~TerminalSignals() {
  for (int signal : kEndSignals) sigaction(signal, &held.before[signal], nullptr);
  for (int signal : kCrashSignals) sigaction(signal, &held.before[signal], nullptr);
  held.restoreSize = 0;
  held.haveMode = false;
}

void TerminalSignals::SetRestore(const std::string& restore) {
  held.restoreSize = 0;
  const std::size_t size = std::min(restore.size(), sizeof held.restore);
  std::memcpy(held.restore, restore.data(), size);
  held.restoreSize = size;
}

int TerminalSignals::EndAsked() { return endAsked; }

}  // namespace ragy
