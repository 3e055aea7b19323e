#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/front_end.h"
#include "platform/indexed_picture.h"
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
class WebFrontEnd : public FrontEnd {
 public:
  explicit WebFrontEnd(std::function<void()> makeDrive) : makeDrive_(std::move(makeDrive)) {}

  void Pump(Keyboard& keyboard, const Video& video) override;
  void PrepareDrive() override;
  std::int32_t TimeOfDay() override;
  void ShowStatus(const GameStatus& status) override;
  void ShowNotice(const std::string& notice) override;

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

  // Tells the page what the screen says and where the lamps stand, for its words (a11y.js).
  void ShowWords(const GameStatus& status);

  std::uint64_t shownVersion_ = 0;
  bool shownAny_ = false;
  IndexedPicture shown_;  // the picture on the page
  IndexedPicture drawn_;  // the text screen's, drawn
  std::array<std::uint32_t, 16> palette_{};  // the graphics screen's colours
  GameStatus shownStatus_{-1, -1};
  int shownAwaiting_ = -1;  // what the page's buttons and name field were last set for
  GameStatus status_;
  // What the page's words were last given; sent again only when it changed.
  bool wordsShown_ = false;
  ScreenText shownScreen_;
  bool shownBoardScreen_ = false;
  std::string shownBoard_;
  std::function<void()> makeDrive_;
  bool driveReady_ = false;
  Page page_;
  PagePresses presses_;
};

}  // namespace ragy
