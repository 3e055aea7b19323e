#include "platform/web/web_front_end.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/control.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/platform.h"
#include "platform/machine/screen_text.h"
#include "platform/shared/english_words.h"
#include "platform/shared/shown_palette.h"
#include "platform/shared/snapshot.h"
#include "platform/web/changed_area.h"
#include "platform/web/page_contract.h"

namespace ragy {

namespace {

// How long the program sleeps between two tries of the drive's lock, at most: a press wakes it
// sooner.
constexpr int kWaitOutsideMs = 200;

}  // namespace

void WebFrontEnd::ShowPicture(const Video& video) {
  if (shownAny_ && video.version == shownVersion_) return;
  // A key moves a cursor or switches a few lamps: the page paints again only the rectangle
  // around what changed (all of the first picture, which the empty one before differs from).
  // The graphics screen is compared where it stands; the text screen is drawn first.
  PictureView now;
  if (video.mode == Video::Mode::kGraphics) {
    const auto ega = GraphicsPalette(video.graphics, Palette::kEga);
    const auto contrast = GraphicsPalette(video.graphics, Palette::kContrast);
    std::copy(ega.begin(), ega.end(), palettes_.begin());
    std::copy(contrast.begin(), contrast.end(), palettes_.begin() + ega.size());
    now = {GraphicsScreen::kWidth, GraphicsScreen::kHeight, video.graphics.Pixels(), palettes_};
  } else {
    DrawPicture(video, drawn_);
    // The text screen looks the same in both.
    textPalettes_ = drawn_.palette;
    textPalettes_.insert(textPalettes_.end(), drawn_.palette.begin(), drawn_.palette.end());
    now = {drawn_.width, drawn_.height, drawn_.indices.data(), textPalettes_};
  }
  const PictureArea area = Follow(shown_, now);
  ragy_show_picture(shown_.indices.data(), shown_.width, shown_.height, shown_.palette.data(),
                    static_cast<int>(shown_.palette.size()), area.x, area.y, area.width, area.height);
  shownVersion_ = video.version;
  shownAny_ = true;
}

void WebFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  PrepareDriveAt(keyboard, video);
  if (presses_.Take(page_, status_, keyboard)) return;
  ragy_wait_for_press();
  presses_.Take(page_, status_, keyboard);
}

void WebFrontEnd::PrepareDriveAt(Keyboard& keyboard, const Video& video) {
  keyboard_ = &keyboard;
  video_ = &video;
  EndWait("");
  ShowPicture(video);
  // The words for a screen reader follow the picture, which is never late for them.
  ShowWords(status_);
  // With the picture shown, the drive is made while the player reads it.
  PrepareDrive();
}

void WebFrontEnd::PrepareDrive() {
  if (driveReady_) return;
  ragy_wait_for_drive();
  // Before the first poll there is no keyboard to keep keys in: the set-up then simply waits.
  std::function<bool()> whileLocked;
  if (keyboard_ && video_) {
    whileLocked = [this] {
      settingUp_ = true;
      const bool again = WaitOutside(*keyboard_, *video_, Platform::kWaitingNotice);
      settingUp_ = false;
      return again;
    };
  }
  makeDrive_(whileLocked);
  driveReady_ = true;
  EndWait("");
}

bool WebFrontEnd::WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) {
  if (!waitingOutside_) {
    waitingOutside_ = true;
    quitNotice_ = 0;
  }
  ShowPicture(video);
  // A question no longer shown is not asked: F12 much later asks again.
  if (quitNotice_ != 0 && ragy_shown_notice() != quitNotice_) quitNotice_ = 0;
  ragy_wait_outside(notice.c_str(), kWaitOutsideMs);
  TakeWhileWaiting(keyboard);
  return true;
}

void WebFrontEnd::TakeWhileWaiting(Keyboard& keyboard) {
  // The presses become keys by the game's rules (a Kilép box asks first, as ever), into a
  // keyboard of the wait's own that watches F12; the other keys are the game's, for later.
  FunctionKeyWatch watch;
  bool quit = false;
  watch.Register(WatchedKey::kF12, [&quit] { quit = true; });
  watch.SetWatching(WatchedKey::kF12, true);
  Keyboard taken(watch);
  presses_.Take(page_, status_, taken);
  watch.CheckPoint();
  while (!taken.Empty()) keyboard.Type(taken.Take());
  if (!quit) return;
  // A set-up at the start has no result to lose.
  if (settingUp_ || quitNotice_ != 0) {
    EndWait(settingUp_ ? "" : kQuitBeforeWritten);
    throw EndRequest{0};
  }
  quitNotice_ = page_.ShowNotice(kQuitWhileWaiting);
}

void WebFrontEnd::EndWait(const char* afterwards) {
  if (!waitingOutside_) return;
  waitingOutside_ = false;
  quitNotice_ = 0;
  ragy_end_wait_outside(afterwards);
}

std::optional<PagePress> WebFrontEnd::Page::Peek() {
  // A code is a short ASCII name ("ArrowUp"), a key one character or a short name ("Shift");
  // anything longer is cut and then means nothing.
  std::array<char, 32> code{};
  std::array<char, 32> key{};
  PagePress press;
  int buttons = 0, millis = 0;
  switch (ragy_peek_press(code.data(), static_cast<int>(code.size()), key.data(),
                          static_cast<int>(key.size()), &press.x, &press.y, &buttons, &millis)) {
    case kRagyKeyPress:
      press.code = code.data();
      press.key = key.data();
      return press;
    case kRagyPicturePress:
      press.kind = PagePress::Kind::kPicture;
      return press;
    case kRagyYesPress:
      press.kind = PagePress::Kind::kYes;
      return press;
    case kRagyNoAnswerPress:
      press.kind = PagePress::Kind::kNo;
      return press;
    case kRagyPadPress:
      press.kind = PagePress::Kind::kPad;
      for (int b = 0; b < kPadButtons; ++b) press.pad.held[b] = (buttons >> b & 1) != 0;
      press.pad.stickX = static_cast<float>(press.x) / 1000;
      press.pad.stickY = static_cast<float>(press.y) / 1000;
      press.millis = millis;
      return press;
  }
  return std::nullopt;
}

void WebFrontEnd::Page::Drop() { ragy_drop_press(); }

int WebFrontEnd::Page::ShowNotice(const std::string& text) { return ragy_show_notice(text.c_str()); }

int WebFrontEnd::Page::ShownNotice() { return ragy_shown_notice(); }

void WebFrontEnd::Page::HideNotice(int number) { ragy_hide_notice(number); }

std::int32_t WebFrontEnd::TimeOfDay() { return ragy_local_time_of_day(); }

void WebFrontEnd::ShowWords(const GameStatus& status) {
  const bool first = !wordsShown_;
  wordsShown_ = true;
  if (first || status.screen != shownScreen_ || status.boardScreen != shownBoardScreen_) {
    shownScreen_ = status.screen;
    shownBoardScreen_ = status.boardScreen;
    const std::string english = EnglishPairs(ReadInEnglish(status.screen, status.boardScreen));
    ragy_show_screen(ShownLines(status.screen).c_str(), status.screen.graphics, status.boardScreen,
                     english.c_str());
  }
  std::string board;
  if (status.lampsShown) {
    board.reserve(status.lamps.size());
    for (const bool lit : status.lamps) board += lit ? '1' : '0';
  }
  // The figures and the cursor, after the lamps: one text to compare.
  for (const int figure : {status.cursorColumn, status.cursorRow, status.lit, status.target, status.board,
                           status.moves, static_cast<int>(status.awaiting)}) {
    board += ' ' + std::to_string(figure);
  }
  if (!first && board == shownBoard_) return;
  shownBoard_ = board;
  const std::string lamps = board.substr(0, board.find(' '));
  ragy_show_board(lamps.c_str(), status.cursorColumn, status.cursorRow, status.lit, status.target,
                  status.board, status.moves, static_cast<int>(status.awaiting));
}

void WebFrontEnd::ShowStatus(const GameStatus& status) {
  status_ = status;
  const int awaiting = static_cast<int>(status.awaiting);
  if (awaiting != shownAwaiting_) {
    shownAwaiting_ = awaiting;
    ragy_show_awaiting(PointerKeys::ShowsAnswers(status), status.awaiting == Awaiting::kLine);
  }
  if (status.board == shownStatus_.board && status.moves == shownStatus_.moves) return;
  shownStatus_ = status;
  ragy_show_status(status.board, status.moves);
}

void WebFrontEnd::ShowNotice(const std::string& notice) { page_.ShowNotice(notice); }

}  // namespace ragy
