#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/game_status.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/video.h"

namespace ragy {

// What the program has come to, for a front end that keeps an unfinished game across runs.
enum class RunEvent {
  kRestarted,      // a fresh start after F10 or the answer I; the keyboard still holds what was typed ahead
  kEnded,          // the game ended the run itself (F12, the answer N, an error report answered)
  kFileRewritten,  // a file of the drive was rewritten: the game's result is kept
};

// What a front end (the window, or the scripted run) supplies to the platform.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The program polls the keyboard and no key is waiting: show `video` if it changed and bring
  // in what was typed since. A window waits a few milliseconds at most; a script runs its lines
  // until one types a key, and ends the run with status 3 when it runs out.
  virtual void Pump(Keyboard& keyboard, const Video& video) = 0;

  // The time of day in hundredths of a second since midnight (0 .. 8'639'999).
  virtual std::int32_t TimeOfDay() = 0;

  // The game's figures, given before every Pump; a front end may show them outside the picture.
  virtual void ShowStatus(const GameStatus&) {}

  // A notice for the player that has no place in the picture: a line in English, then a line
  // break and the same in Hungarian. A window shows it under the picture (and its English line
  // in the title), the page under its picture.
  virtual void ShowNotice(const std::string&) {}

  // The program is about to use its drive. A front end whose drive arrives late (the browser's
  // storage) makes it ready here; the drive is never touched before.
  virtual void PrepareDrive() {}
  // As PrepareDrive, at a poll that needs the drive before it takes keys: a front end that shows
  // its picture before it waits for the drive shows `video` first (the page's first picture
  // never waits for the browser's storage).
  virtual void PrepareDriveAt(Keyboard&, const Video&) { PrepareDrive(); }

  // The program waits for a file of the drive that another program holds (another game writing
  // the table). A front end that stays alive meanwhile shows `video` with `notice`, answers its
  // window for a moment (keys typed go into `keyboard`; a close is kept for the next Pump, so
  // neither the wait nor the work after it is cut short) and gives true to be called again
  // while the wait lasts. False, as here: the program simply blocks until the file is free.
  virtual bool WaitOutside(Keyboard&, const Video&, const std::string& /*notice*/) { return false; }

  // The file `name` of the drive is about to be rewritten, under the drive's lock: it holds
  // what sums to `before` now ("none" when it is missing), and will hold what sums to `after`
  // (CheckSumText of CheckSum) once the rewrite is whole.
  virtual void Rewriting(std::string_view /*name*/, const std::string& /*before*/,
                         const std::string& /*after*/) {}
  // Whether Rewriting is wanted: a file read through to sum it costs a front end that keeps no
  // journal its time.
  virtual bool HearsRewrites() const { return false; }

  // The program has come to `event`.
  virtual void Reached(RunEvent, const Keyboard&) {}

  // Whether the keyboard has F11 and F12; watching F12 needs them.
  virtual bool HasEnhancedKeyboard() const { return true; }
};

}  // namespace ragy
