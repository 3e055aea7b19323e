#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>

#include "platform/machine/old_keys.h"

namespace ragy {

// Key strings as the program reads them: one character, or code 0 then the scan code.
namespace keys {
inline std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
inline const std::string kF10 = KeyString(OldKey::kF10);
inline const std::string kF12 = KeyString(OldKey::kF12);
inline const std::string kUp = KeyString(OldKey::kUp);
inline const std::string kDown = KeyString(OldKey::kDown);
inline const std::string kLeft = KeyString(OldKey::kLeft);
inline const std::string kRight = KeyString(OldKey::kRight);
}  // namespace keys

enum class WatchedKey { kF10 = 0, kF12 = 1 };

// Watches F10 and F12: a press of a watched key never enters the queue of ordinary keys but
// is marked pending, and the check point of the next platform call runs its handler.
class FunctionKeyWatch {
 public:
  using Handler = std::function<void()>;

  void Clear();
  void Register(WatchedKey key, Handler handler);
  void SetWatching(WatchedKey key, bool on);
  // A press of the key as the keyboard saw it; false when the key is not watched.
  bool Notice(const std::string& key);
  // Takes a pending press (F12 first) and runs its handler, which does not return.
  void CheckPoint();

 private:
  struct Slot {
    Handler handler;
    bool watching = false;
    bool pending = false;
  };
  Slot& slot(WatchedKey key) { return slots_[static_cast<int>(key)]; }
  std::array<Slot, 2> slots_;
};

// The keys typed and not yet read, in the order typed. F10 and F12 pass the watch first.
class Keyboard {
 public:
  explicit Keyboard(FunctionKeyWatch& watch) : watch_(watch) {}

  void Type(const std::string& key);
  bool Empty() const { return queue_.empty(); }
  std::string Take();
  // The keys typed and not read yet.
  const std::deque<std::string>& Waiting() const { return queue_; }
  // Hears every key typed, F10 and F12 included, before the watch or the queue takes it.
  void SetObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

 private:
  FunctionKeyWatch& watch_;
  std::deque<std::string> queue_;
  std::function<void(const std::string&)> observer_;
};

}  // namespace ragy
