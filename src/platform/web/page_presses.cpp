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
    if (page.ShownNotice() != questionNotice_) {
      pointer_.ForgetQuestion();
      pad_.ForgetQuestion();
    }
    const bool asking = pointer_.Asking() || pad_.Asking();
    std::vector<std::string> keys;
    const char* question = nullptr;
    if (press->kind == PagePress::Kind::kPad) {
      const GamepadKeys::Result result = pad_.Update(status, press->pad, press->millis);
      // A press of the pad takes back the pointer's question, as another click does.
      if (result.pressed) pointer_.ForgetQuestion();
      keys = result.keys;
      question = result.question;
    } else {
      pad_.ForgetQuestion();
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
        case PagePress::Kind::kPad:
          break;
      }
      keys = result.keys;
      question = result.question;
    }
    if (question) {
      questionNotice_ = page.ShowNotice(question);
    } else if (asking && !pointer_.Asking() && !pad_.Asking()) {
      // The press took the question back (or answered it): its notice would only mislead.
      page.HideNotice(questionNotice_);
    }
    for (const std::string& key : keys) keyboard.Type(key);
    gave = gave || !keys.empty();
  }
  return any;
}

}  // namespace ragy
