/*
 * Sorts each typed key into one of two paths: the watch keeps a watched F10 or F12 as a pending
 * press, and everything else is queued for Take. The handler runs later, from CheckPoint.
 */
#include "platform/machine/keyboard.h"

namespace ragy {

void FunctionKeyWatch::Clear() { slots_ = {}; }

void FunctionKeyWatch::Register(WatchedKey key, Handler handler) { slot(key).handler = std::move(handler); }

void FunctionKeyWatch::SetWatching(WatchedKey key, bool on) { slot(key).watching = on; }

bool FunctionKeyWatch::Notice(const std::string& key) {
  if (key != keys::kF10 && key != keys::kF12) return false;
  Slot& s = slot(key == keys::kF10 ? WatchedKey::kF10 : WatchedKey::kF12);
  if (!s.watching) return false;
  s.pending = true;
  return true;
}

void FunctionKeyWatch::CheckPoint() {
  for (WatchedKey key : {WatchedKey::kF12, WatchedKey::kF10}) {
    Slot& s = slot(key);
    if (s.pending && s.watching && s.handler) {
      s.pending = false;
      // Both presses are dropped, so when F12 and F10 are pending together only F12's handler
      // runs.
      slots_[0].pending = slots_[1].pending = false;
      Handler handler = s.handler;  // the handler may clear the watch
      handler();
      return;
    }
  }
}

void Keyboard::Type(const std::string& key) {
  if (observer_) observer_(key);
  if (watch_.Notice(key)) return;
  queue_.push_back(key);
}

std::string Keyboard::Take() {
  // An empty string means that no key is waiting.
  if (queue_.empty()) return {};
  std::string key = queue_.front();
  queue_.pop_front();
  return key;
}

}  // namespace ragy
