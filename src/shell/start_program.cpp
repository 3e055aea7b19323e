/*
 * Runs the game as a loop of fresh programs, with control coming back by exception rather than by
 * return. The F10 and F12 handlers end in a throw that unwinds StartProgram into RunProgram. A
 * restart goes round again with a new state, while an end request or a platform failure leaves the
 * loop with an exit status.
 */
#include "shell/start_program.h"

#include <memory>

#include "game/play_game.h"
#include "platform/host/control.h"
#include "platform/host/error_line.h"
#include "screen/sprites.h"
#include "shell/game_status_of.h"
#include "shell/instructions.h"
#include "state/program_control.h"

namespace ragy {
namespace {

[[noreturn]] void GiveUpHandler(Program& p) {
  p.io.Watch().SetWatching(WatchedKey::kF10, false);
  RestartProgram(p);
}

[[noreturn]] void QuitHandler(Program& p) {
  p.io.Watch().SetWatching(WatchedKey::kF10, false);
  p.io.Watch().SetWatching(WatchedKey::kF12, false);
  EndProgram(p);
}

}  // namespace

void StartProgram(Program& p) {
  FunctionKeyWatch& watch = p.io.Watch();
  watch.Clear();
  p.io.RegisterFunctionKey(WatchedKey::kF10, [&p] { GiveUpHandler(p); });
  p.io.RegisterFunctionKey(WatchedKey::kF12, [&p] { QuitHandler(p); });
  watch.SetWatching(WatchedKey::kF10, true);
  watch.SetWatching(WatchedKey::kF12, true);
  ShowInstructions(p);
  p.io.EnterGraphicsMode();
  BuildSprites(p);
  PlayGame(p);
}

int RunProgram(Platform& io, const std::function<void(Program&)>& onStart) {
  // The status source reads the program's state, which ends with this call.
  struct StatusSourceReset {
    Platform& io;
    ~StatusSourceReset() { io.SetStatusSource(nullptr); }
  } reset{io};
  for (;;) {
    // Made anew each round, so a restart begins from a default State while the platform carries
    // on.
    auto program = std::make_unique<Program>(Program{io, State{}});
    io.SetStatusSource(
        [&s = program->s, &io] { return GameStatusOf(s, io.Screen().graphics.Clip().has_value()); });
    if (onStart) onStart(*program);
    try {
      StartProgram(*program);
    } catch (const RestartRequest&) {
      io.Reached(RunEvent::kRestarted);
      continue;
    } catch (const EndRequest& end) {
      // An end that the game did not ask for still returns its status, but is not announced as
      // kEnded.
      if (end.byGame) io.Reached(RunEvent::kEnded);
      return end.status;
    } catch (const PlatformError& error) {
      try {
        io.ShowErrorReport(error.text);
      } catch (const EndRequest& end) {
        // An end request can cut the report short: the error line is still written, and that
        // request's status replaces the 1.
        WriteErrorLine(error.text);
        return end.status;
      }
      WriteErrorLine(error.text);
      io.Reached(RunEvent::kEnded);  // the game is over: its failure was reported and seen
      return 1;
    }
  }
}

}  // namespace ragy
