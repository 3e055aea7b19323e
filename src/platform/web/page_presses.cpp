#include "platform/web/page_presses.h"

#include <algorithm>

#include "platform/web/web_keys.h"

namespace ragy {
namespace {

// The page sends pixels of the picture; whatever it sends, a press far outside the picture
// counts as one just beside it, and the arithmetic on it stays far from overflowing.
constexpr int kFarOutside = 1 << 16;
int Near(int v) { return std::clamp(v, -1, kFarOutside); }

}  // namespace

bool PagePresses::Take(PressPage& page, const GameStatus& status, Keyboard& keyboard) {
  bool any = false;
  // Keys went to the keyboard in this call: F10 and F12 among them never show in its queue,
  // and their handlers change the screen only at the next check point.
  bool gave = false;
  while (const std::optional<PagePress> press = page.Peek()) {
    if (press->kind != PagePress::Kind::kKey && (gave || !keyboard.Empty())) break;
    page.Drop();
    any = true;
    if (press->kind == PagePress::Kind::kKey) {
      if (const auto k = KeyOfPress(press->code, press->key)) {
        keyboard.Type(*k);
        gave = true;
      }
      continue;
    }
    // A question no longer shown is not asked: a press on Kilép much later asks again.
    if (page.ShownNotice() != questionNotice_) pointer_.ForgetQuestion();
    const bool asking = pointer_.Asking();
    PointerKeys::Result result;
    switch (press->kind) {
      case PagePress::Kind::kPicture:
        result = pointer_.Press(status, Near(press->x), Near(press->y));
        break;
      case PagePress::Kind::kYes:
        result = pointer_.Press(status, PointerKeys::Answer::kYes);
        break;
      case PagePress::Kind::kNo:
        result = pointer_.Press(status, PointerKeys::Answer::kNo);
        break;
      case PagePress::Kind::kKey:
        break;
    }
    if (result.question) {
      questionNotice_ = page.ShowNotice(result.question);
    } else if (asking) {
      // The press took the question back (or answered it): its notice would only mislead.
      page.HideNotice(questionNotice_);
    }
    for (const std::string& key : result.keys) keyboard.Type(key);
    gave = gave || !result.keys.empty();
  }
  return any;
}

}  // namespace ragy
