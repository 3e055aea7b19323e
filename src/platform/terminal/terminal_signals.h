#pragma once

#include <string>

namespace ragy {

// The terminal given back as it was on every way out of the game. While a game runs in the
// terminal, SIGTERM, SIGINT and SIGHUP only ask for the end (the front end ends the run at its
// next poll, as F12 does), and a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT)
// first writes the terminal's sequences that leave the game's screen (SetRestore) and puts
// back the mode that the terminal of `fd` had when this was made, then goes on as that signal
// would have gone. Made before the terminal is set up, so that the mode is the player's.
class TerminalSignals {
 public:
  explicit TerminalSignals(int fd);
  void SetRestore(const std::string& restore);
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // While the terminal shows the game, lines for standard error, where it is the terminal, are
  // held in a file of their own and written to it once it is given back (by a crash too), so
  // that they are not lost with the game's screen.
  void HoldErrors();
  void ReleaseErrors();

  // The signal that asked for the end, or 0.
  static int EndAsked();
  // How many times the end was asked for by a signal.
  static int EndsAsked();
};

}  // namespace ragy
