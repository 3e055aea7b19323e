#include "platform/web/web_front_end.h"

#include <emscripten.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/headless/snapshot.h"
#include "platform/keyboard.h"
#include "platform/screen_text.h"

namespace ragy {
namespace {

// The page's side of the front end lives in the page's script (Module.ragy*); these calls are
// all that the game's side knows of it.
// clang-format off
EM_JS(void, ragy_show_picture, (const std::uint8_t* indices, int width, int height,
                                const std::uint32_t* palette, int colours), {
  Module['ragyShowPicture'](HEAPU8.subarray(indices, indices + width * height), width, height,
                            HEAPU32.subarray(palette >> 2, (palette >> 2) + colours));
});
EM_JS(void, ragy_show_status, (int board, int moves), { Module['ragyShowStatus'](board, moves); });
// The kinds of press the page holds (page.js, ragyPeekPress).
enum PressKind { kNoPress = 0, kKeyPress = 1, kPicturePress = 2, kYesPress = 3, kNoAnswerPress = 4 };
// Reads the oldest press without taking it: a key press's code and key (UTF-8, cut to fit), or
// a press on the picture at (x, y) in the picture's pixels.
EM_JS(int, ragy_peek_press, (char* code, int codeSize, char* key, int keySize, int* x, int* y), {
  const press = Module['ragyPeekPress']();
  if (!press) return 0;
  switch (press.kind) {
    case 'key':
      stringToUTF8(press.code, code, codeSize);
      stringToUTF8(press.key, key, keySize);
      return 1;
    case 'picture':
      HEAP32[x >> 2] = press.x | 0;
      HEAP32[y >> 2] = press.y | 0;
      return 2;
    case 'yes':
      return 3;
    case 'no':
      return 4;
  }
  return 0;
});
EM_JS(void, ragy_drop_press, (), { Module['ragyDropPress'](); });
// Shows the I and N buttons, and the name field with the focus (a phone's keyboard comes up).
EM_JS(void, ragy_show_awaiting, (int answers, int line), { Module['ragyShowAwaiting'](!!answers, !!line); });
// The notice's number on the page; ragy_shown_notice gives the number of the one shown (0: none).
EM_JS(int, ragy_show_notice, (const char* text), { return Module['ragyNotice'](UTF8ToString(text), true); });
EM_JS(int, ragy_shown_notice, (), { return Module['ragyShownNotice'](); });
// Sleeps, through Asyncify, until the page has a press: the page calls wake once, on the next
// key press, click or tap (or at once when one already waits).
EM_JS(void, ragy_wait_for_press, (), {
  Asyncify.handleSleep(function(wake) { Module['ragyWaitForPress'](wake); });
});
// What the screen says, its rows in UTF-8 one a line, for the page's text view; `board` tells
// the board's screen (its panels beside the field) from the others.
EM_JS(void, ragy_show_screen, (const char* lines, int graphics, int board), {
  if (Module['ragyShowScreen']) Module['ragyShowScreen'](UTF8ToString(lines), !!graphics, !!board);
});
// The lamps ('1' lit, '0' dark, row by row) while the field shows them, the cursor's cell and
// the figures of the board, for the page's grid and its announcements.
EM_JS(void, ragy_show_board, (const char* lamps, int column, int row, int lit, int target, int board,
                              int moves, int awaiting), {
  if (Module['ragyShowBoard']) {
    Module['ragyShowBoard']({lamps: UTF8ToString(lamps), column, row, lit, target, board, moves,
                             // The names of Awaiting's values, in their order.
                             awaiting: ['nothing', 'anyKey', 'boardKeys', 'line', 'newGame'][awaiting]});
  }
});
EM_JS(int, ragy_local_time_of_day, (), {
  const now = new Date();
  const seconds = Math.min(now.getSeconds(), 59);
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + seconds) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});
// clang-format on

}  // namespace

void WebFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  if (!shownAny_ || video.version != shownVersion_) {
    const IndexedPicture picture = PictureOf(video);
    ragy_show_picture(picture.indices.data(), picture.width, picture.height, picture.palette.data(),
                      static_cast<int>(picture.palette.size()));
    shownVersion_ = video.version;
    shownAny_ = true;
  }
  if (presses_.Take(page_, status_, keyboard)) return;
  ragy_wait_for_press();
  presses_.Take(page_, status_, keyboard);
}

std::optional<PagePress> WebFrontEnd::Page::Peek() {
  // A code is a short ASCII name ("ArrowUp"), a key one character or a short name ("Shift");
  // anything longer is cut and then means nothing.
  std::array<char, 32> code{};
  std::array<char, 32> key{};
  PagePress press;
  switch (ragy_peek_press(code.data(), static_cast<int>(code.size()), key.data(),
                          static_cast<int>(key.size()), &press.x, &press.y)) {
    case kKeyPress:
      press.code = code.data();
      press.key = key.data();
      return press;
    case kPicturePress:
      press.kind = PagePress::Kind::kPicture;
      return press;
    case kYesPress:
      press.kind = PagePress::Kind::kYes;
      return press;
    case kNoAnswerPress:
      press.kind = PagePress::Kind::kNo;
      return press;
  }
  return std::nullopt;
}

void WebFrontEnd::Page::Drop() { ragy_drop_press(); }

int WebFrontEnd::Page::ShowNotice(const std::string& text) { return ragy_show_notice(text.c_str()); }

int WebFrontEnd::Page::ShownNotice() { return ragy_shown_notice(); }

std::int32_t WebFrontEnd::TimeOfDay() { return ragy_local_time_of_day(); }

void WebFrontEnd::ShowWords(const GameStatus& status) {
  const bool first = !wordsShown_;
  wordsShown_ = true;
  if (first || status.screen != shownScreen_ || status.boardScreen != shownBoardScreen_) {
    shownScreen_ = status.screen;
    shownBoardScreen_ = status.boardScreen;
    ragy_show_screen(ShownLines(status.screen).c_str(), status.screen.graphics, status.boardScreen);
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
  ragy_show_board(lamps.c_str(), status.cursorColumn, status.cursorRow, status.lit, status.target, status.board,
                  status.moves, static_cast<int>(status.awaiting));
}

void WebFrontEnd::ShowStatus(const GameStatus& status) {
  status_ = status;
  ShowWords(status);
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
