#include "platform/terminal/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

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
  // Standard error as it was, and the file that holds its lines meanwhile (or -1).
  int errors = -1;
  int heldErrors = -1;
};
Held held;
volatile std::sig_atomic_t endAsked = 0;
volatile std::sig_atomic_t endsAsked = 0;

void AskEnd(int signal) {
  endAsked = signal;
  endsAsked = endsAsked + 1;
}

// Standard error back where it was, and the lines held meanwhile written there (in a signal
// handler too: only calls that are safe there).
void ReleaseErrors() {
  if (held.errors < 0) return;
  dup2(held.errors, STDERR_FILENO);
  static char buffer[4096];
  off_t at = 0;
  for (ssize_t got; (got = pread(held.heldErrors, buffer, sizeof buffer, at)) > 0; at += got) {
    for (ssize_t done = 0, wrote; done < got; done += wrote) {
      wrote = write(STDERR_FILENO, buffer + done, got - done);
      if (wrote <= 0) return;
    }
  }
  close(held.errors);
  close(held.heldErrors);
  held.errors = held.heldErrors = -1;
}

void GiveBackAndGoOn(int signal) {
  if (held.restoreSize > 0) {
    // Best effort: a terminal that is gone takes nothing.
    [[maybe_unused]] const ssize_t written = write(held.fd, held.restore, held.restoreSize);
  }
  if (held.haveMode) tcsetattr(held.fd, TCSANOW, &held.mode);
  ReleaseErrors();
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
  endsAsked = 0;
  // No SA_RESTART: a wait for a key ends at once.
  // A signal ignored when the game started (under nohup, say) stays ignored.
  for (int signal : kEndSignals) {
    Install(signal, AskEnd, 0);
    if (held.before[signal].sa_handler == SIG_IGN) sigaction(signal, &held.before[signal], nullptr);
  }
  for (int signal : kCrashSignals) Install(signal, GiveBackAndGoOn, 0);
}

void TerminalSignals::HoldErrors() {
  if (held.errors >= 0 || !isatty(STDERR_FILENO)) return;
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder == '/' ? folder : "/tmp") + "/ragyinta-errors-XXXXXX";
  const int file = mkstemp(name.data());
  if (file < 0) return;  // the lines go to the terminal, as they would
  unlink(name.c_str());
  const int errors = dup(STDERR_FILENO);
  if (errors < 0 || dup2(file, STDERR_FILENO) < 0) {
    if (errors >= 0) close(errors);
    close(file);
    return;
  }
  held.heldErrors = file;
  held.errors = errors;
}

void TerminalSignals::ReleaseErrors() { ragy::ReleaseErrors(); }

TerminalSignals::~TerminalSignals() {
  ReleaseErrors();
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
int TerminalSignals::EndsAsked() { return endsAsked; }

}  // namespace ragy
