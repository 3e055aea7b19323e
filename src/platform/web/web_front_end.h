#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/front_end.h"
#include "platform/machine/indexed_picture.h"
#include "platform/web/page_presses.h"

namespace ragy {

// The front end of the web page: the screen goes to the page's canvas, keys come from the
// page's key presses, clicks and taps, the time of day from the browser's local clock. While the
// program waits for a key, Pump sleeps until the page has a press for it (nothing runs in
// between). A click or a tap becomes keys by the game's status as the last poll gave it.
//
// The page's storage is read while the program already shows its first screen: the drive is
// made (`makeDrive`, where it is missing) once the stored files have arrived, after the first
// picture is shown and before the first press is taken, or at the program's first use of the
// drive if that comes sooner.
//
// While another tab holds the drive's lock, the program tries it again and again (WaitOutside):
// the page shows the waiting notice meanwhile, keys typed are kept for the game, and F12 (the
// page's Kilép button presses it) asks once, then ends the run without the result.
class WebFrontEnd : public FrontEnd {
 public:
  // `makeDrive` is given what to call between tries of the drive's lock (RewriteFile's
  // `whileLocked`).
  using MakeDrive = std::function<void(const std::function<bool()>& whileLocked)>;
  explicit WebFrontEnd(MakeDrive makeDrive) : makeDrive_(std::move(makeDrive)) {}

  // The question asked by F12 while the drive's lock is awaited, and what the page says once a
  // second F12 has ended the run.
  static constexpr const char* kQuitWhileWaiting =
      "This game's result is not in the table yet: press F12 again to quit without it.\n"
      "A j\u00e1t\u00e9k eredm\u00e9nye m\u00e9g nincs a t\u00e1bl\u00e1ban: nyomd meg m\u00e9g "
      "egyszer az F12-t, ha n\u00e9lk\u00fcle l\u00e9psz ki.";
  static constexpr const char* kQuitBeforeWritten =
      "You quit before the table was free: this game's result was not kept.\n"
      "Kil\u00e9pt\u00e9l, miel\u0151tt a t\u00e1bla szabadd\u00e1 v\u00e1lt: a j\u00e1t\u00e9k "
      "eredm\u00e9nye nem maradt meg.";

  void Pump(Keyboard& keyboard, const Video& video) override;
  void PrepareDrive() override;
  void PrepareDriveAt(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override;
  void ShowStatus(const GameStatus& status) override;
  void ShowNotice(const std::string& notice) override;
  bool WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) override;

 private:
  // The page's presses and notices, through the page's script.
  class Page : public PressPage {
   public:
    std::optional<PagePress> Peek() override;
    void Drop() override;
    int ShowNotice(const std::string& text) override;
    int ShownNotice() override;
    void HideNotice(int number) override;
  };

  // Puts the screen on the page where it changed.
  void ShowPicture(const Video& video);
  // Takes the presses that came during a wait outside: F12 asks, then ends the run.
  void TakeWhileWaiting(Keyboard& keyboard);
  // Ends a wait outside, if one was under way; `afterwards` stays shown.
  void EndWait(const char* afterwards);

  // Tells the page what the screen says and where the lamps stand, for its words (a11y.js).
  void ShowWords(const GameStatus& status);

  std::uint64_t shownVersion_ = 0;
  bool shownAny_ = false;
  IndexedPicture shown_;                     // the picture on the page
  IndexedPicture drawn_;                     // the text screen's, drawn
  // The screen's colours in both palettes, the EGA one first: the page shows the player's.
  std::array<std::uint32_t, 32> palettes_{};
  std::vector<std::uint32_t> textPalettes_;
  GameStatus shownStatus_{-1, -1};
  int shownAwaiting_ = -1;  // what the page's buttons and name field were last set for
  GameStatus status_;
  // What the page's words were last given; sent again only when it changed.
  bool wordsShown_ = false;
  ScreenText shownScreen_;
  bool shownBoardScreen_ = false;
  std::string shownBoard_;
  MakeDrive makeDrive_;
  bool driveReady_ = false;
  // The program's keyboard and screen, from its polls, for the waits of the drive's set-up.
  Keyboard* keyboard_ = nullptr;
  const Video* video_ = nullptr;
  bool waitingOutside_ = false;
  bool settingUp_ = false;  // the wait is the drive's set-up's, at the start
  int quitNotice_ = 0;      // the number of the notice of kQuitWhileWaiting, while it is asked
  Page page_;
  PagePresses presses_;
};

}  // namespace ragy
