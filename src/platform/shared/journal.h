#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/journal_store.h"
#include "platform/machine/front_end.h"
#include "platform/machine/game_status.h"
#include "platform/machine/keyboard.h"
#include "platform/shared/recorder.h"
#include "platform/shared/script.h"
#include "platform/shared/script_player.h"

namespace ragy {

// The most a journal may hold; a game that needs more is no longer kept (hours of keys).
inline constexpr std::size_t kMostJournal = 1u << 20;

// The journal's text: the recorder's lines of the game under way between a first line that
// names the format and a last one that gives their length and check sum, so that a journal
// cut anywhere, or a file of another kind, shows.
std::string FramedJournal(std::string_view lines);
// The game in a framed journal: only key and clock lines; std::nullopt with `error` set to
// why it cannot be trusted.
std::optional<Script> ReadJournal(std::string_view text, std::string& error);

// Keeps the game under way in a journal, so that a run that ends without the game's leave (a
// window closed, a kill, the machine off) can be continued at the next start. Around the front
// end that plays: every key typed and clock reading used since the game's start is written as
// a recording writes them, whole at the program's next poll and before the picture shows
// what they did. A fresh start or the game's own end clears the journal, and a kept result
// ends it. At the first poll a journal found is offered ("Folytatod? / Continue?"): Enter
// replays it at once, pictures unseen, and the game goes on from there; F12 quits; any other
// key starts as ever. A journal that cannot be trusted is set aside with a notice.
class JournalFrontEnd : public FrontEnd {
 public:
  // `recording`, where given, is the run's --record: a continued game's replayed keys and
  // readings go into it as well.
  JournalFrontEnd(FrontEnd& inner, JournalStore& store, Recorder* recording = nullptr);

  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override;
  void ShowStatus(const GameStatus& status) override {
    status_ = status;
    inner_.ShowStatus(status);
  }
  void ShowNotice(const std::string& notice) override;
  void PrepareDrive() override { inner_.PrepareDrive(); }
  bool WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) override;
  void Rewriting(std::string_view name, const std::string& before, const std::string& after) override;
  bool HearsRewrites() const override { return true; }
  void Reached(RunEvent event, const Keyboard& keyboard) override;
  bool HasEnhancedKeyboard() const override { return inner_.HasEnhancedKeyboard(); }

 private:
  void Hear(Keyboard& keyboard);
  void Fresh();
  // Writes what the game was given since the last poll, when it changed the journal.
  void Persist();
  // No journal for the rest of this game; `why`, when given, is told.
  void Stop(const std::string& why);
  // The first poll: a journal found is judged and offered.
  void Offer();
  // Whether a journal cut while its game's file was rewritten must not be continued: why, or
  // empty. Where the file holds what the rewrite wrote, the result is kept already and the
  // journal goes quietly (`kept`); where it holds neither that nor what it held before, another
  // game has written it since and nobody can tell.
  std::string Rewritten(std::string_view text, bool& kept);
  // The question on a screen of its own; F12 ends the run, the journal kept for the next start.
  bool AskToContinue();

  FrontEnd& inner_;
  JournalStore& store_;
  Recorder* recording_;
  std::ostringstream lines_;
  std::unique_ptr<Recorder> recorder_;
  static constexpr std::size_t kNothingSaved = static_cast<std::size_t>(-1);
  std::size_t saved_ = 0;  // the length of the lines that the store holds
  bool offered_ = false;
  bool off_ = false;
  bool replaying_ = false;  // keys typed here, not by the player
  std::optional<Script> journal_;
  std::optional<ScriptPlayer> player_;
  std::vector<std::string> typedAhead_;  // typed with the answer, given after the replay
  Keyboard* heard_ = nullptr;
  GameStatus status_;  // the program's, shown again after the question
};

}  // namespace ragy
