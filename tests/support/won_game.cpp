/*
 * Lets the bot play the whole program once and keeps its keys as a script that can be replayed
 * without it. The recorder sits between the platform and the bot: at each poll it writes the mark,
 * lets the bot type, then writes the key down and passes it on.
 */
#include "support/won_game.h"

#include "platform/host/drive.h"
#include "platform/machine/front_end.h"
#include "platform/machine/platform.h"
#include "platform/shared/script.h"
#include "scores/first_table.h"
#include "shell/start_program.h"
#include "support/bot.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

// Passes the bot's keys on and writes each down as a script line.
class Recorder : public FrontEnd {
 public:
  Recorder(BotFrontEnd& bot, std::function<std::string()> mark) : bot_(bot), mark_(std::move(mark)) {}
  void Pump(Keyboard& keyboard, const Video& video) override {
    // Written before the bot's turn, so the mark precedes the key of this poll and stays in the
    // script even if the bot ends the run here.
    if (const std::string line = mark_(); !line.empty()) script += line + "\n";
    FunctionKeyWatch watch;
    // The bot types into a keyboard of its own, from which the keys can be taken and named before
    // the real one gets them.
    Keyboard typed(watch);
    bot_.Pump(typed, video);
    while (!typed.Empty()) {
      const std::string key = typed.Take();
      script += "key " + NameOfKey(key) + "\n";
      keyboard.Type(key);
    }
  }
  std::int32_t TimeOfDay() override { return bot_.TimeOfDay(); }
  std::string script;

 private:
  BotFrontEnd& bot_;
  std::function<std::string()> mark_;
};

}  // namespace

WonGame PlayWonGame(const std::function<std::string(const State&)>& mark) {
  WonGame g;
  TempDir dir;
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  BotFrontEnd bot;
  bot.offBoard = {" "};  // the instructions; the bot stops at the table
  Program* program = nullptr;
  bot.state = [&]() -> const State* { return program ? &program->s : nullptr; };
  bot.observer = [&](const Video&) {
    // Copied at each poll, so the count of the last one is at hand after the run.
    if (program) g.moves = program->s.MoveCount;
  };
  Recorder recorder(bot, [&]() { return mark && program ? mark(program->s) : std::string(); });
  Platform io(recorder, drive);
  g.status = RunProgram(io, [&](Program& p) { program = &p; });
  g.script = recorder.script;
  return g;
}

}  // namespace ragy::test
