#include "platform/web/web_front_end.h"

#include <emscripten.h>

#include <array>
#include <string_view>

#include "platform/headless/snapshot.h"
#include "platform/keyboard.h"
#include "platform/web/web_keys.h"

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
// Writes the oldest press's code and key (UTF-8, cut to fit) and drops it; 0 when none waits.
EM_JS(int, ragy_take_press, (char* code, int codeSize, char* key, int keySize), {
  const press = Module['ragyTakePress']();
  if (!press) return 0;
  stringToUTF8(press.code, code, codeSize);
  stringToUTF8(press.key, key, keySize);
  return 1;
});
// Sleeps, through Asyncify, until the page has a press: the page calls wake once, on the next
// key press (or at once when one already waits).
EM_JS(void, ragy_wait_for_press, (), {
  Asyncify.handleSleep(function(wake) { Module['ragyWaitForPress'](wake); });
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
  if (TakePresses(keyboard)) return;
  ragy_wait_for_press();
  TakePresses(keyboard);
}

bool WebFrontEnd::TakePresses(Keyboard& keyboard) {
  // A code is a short ASCII name ("ArrowUp"), a key one character or a short name ("Shift");
  // anything longer is cut and then means nothing.
  std::array<char, 32> code{};
  std::array<char, 32> key{};
  bool any = false;
  while (
      ragy_take_press(code.data(), static_cast<int>(code.size()), key.data(), static_cast<int>(key.size()))) {
    any = true;
    if (const auto k = KeyOfPress(code.data(), key.data())) keyboard.Type(*k);
  }
  return any;
}

std::int32_t WebFrontEnd::TimeOfDay() { return ragy_local_time_of_day(); }

void WebFrontEnd::ShowStatus(const GameStatus& status) {
  if (status.board == shownStatus_.board && status.moves == shownStatus_.moves) return;
  shownStatus_ = status;
  ragy_show_status(status.board, status.moves);
}

}  // namespace ragy
