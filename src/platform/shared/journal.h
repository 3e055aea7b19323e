#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/journal_store.h"
#include "platform/machine/front_end.h"
#include "platform/machine/game_status.h"
#include "platform/machine/keyboard.h"
#include "platform/shared/script.h"

namespace ragy {

class Recorder;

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
// The journal's lines are written and replayed here, not by Recorder and ScriptPlayer, whose
// streams and snapshots the page's program would carry along for it.
class JournalFrontEnd : public FrontEnd {
 public:
  // What a continued game's replay is told besides: the run's recording (--record).
  class Echo {
   public:
    virtual ~Echo() = default;
    virtual void Key(const std::string& key) = 0;
    virtual void Reading(std::int32_t hundredths) = 0;
    virtual void Poll() = 0;
    virtual void Forget() = 0;
    virtual void Note(const std::string& text) = 0;
  };

  JournalFrontEnd(FrontEnd& inner, JournalStore& store);
  // `recording`, where given, is the run's --record: a continued game's replayed keys and
  // readings go into it as well (journal_recording.cpp).
  JournalFrontEnd(FrontEnd& inner, JournalStore& store, Recorder* recording);
  ~JournalFrontEnd() override;

  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override;
  void ShowStatus(const GameStatus& status) override {
    status_ = status;
    inner_.ShowStatus(status);
  }
  void ShowNotice(const std::string& notice) override;
  void PrepareDrive() override { inner_.PrepareDrive(); }
  void PrepareDriveAt(Keyboard& keyboard, const Video& video) override {
    inner_.PrepareDriveAt(keyboard, video);
  }
  bool WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) override;
  void Rewriting(std::string_view name, const std::string& before, const std::string& after) override;
  bool HearsRewrites() const override { return true; }
  void Reached(RunEvent event, const Keyboard& keyboard) override;
  bool HasEnhancedKeyboard() const override { return inner_.HasEnhancedKeyboard(); }

 private:
  void Hear(Keyboard& keyboard);
  void Fresh();
  // The keys and readings given since the last poll, as the journal's lines.
  void Poll();
  // The replay's next key line that types something, its clock lines run; nullptr at its end.
  const ScriptLine* NextKeys();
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
  std::unique_ptr<Echo> recording_;
  std::string lines_;
  std::vector<std::string> keys_;       // given since the last poll
  std::vector<std::int32_t> readings_;  // made since the last poll
  static constexpr std::size_t kNothingSaved = static_cast<std::size_t>(-1);
  std::size_t saved_ = 0;  // the length of the lines that the store holds
  bool offered_ = false;
  bool off_ = false;
  bool replaying_ = false;         // keys typed here, not by the player
  std::optional<Script> journal_;  // while it is replayed
  std::size_t next_ = 0;           // its next line
  std::vector<std::int32_t> replayReadings_{0};
  std::size_t replayReading_ = 0;
  std::vector<std::string> typedAhead_;  // typed with the answer, given after the replay
  Keyboard* heard_ = nullptr;
  GameStatus status_;  // the program's, shown again after the question
};

}  // namespace ragy
