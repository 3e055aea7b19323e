#include "platform/window/key_translation.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/machine/keyboard.h"
#include "platform/machine/old_keys.h"

namespace ragy {
namespace {

struct ScanCase {
  SDL_Scancode code;
  Uint16 modifiers;
  std::optional<std::string> key;
};

TEST(KeyOfScancode, GivesTheKeyStringsOfTheOldKeyboard) {
  const ScanCase cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_NONE, "\r"},
      {SDL_SCANCODE_KP_ENTER, KMOD_NUM, "\r"},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, "\x1b"},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, "\b"},
      {SDL_SCANCODE_TAB, KMOD_SHIFT, "\t"},
      {SDL_SCANCODE_SPACE, KMOD_NONE, " "},
      {SDL_SCANCODE_F1, KMOD_NONE, keys::Extended(0x3B)},
      {SDL_SCANCODE_F9, KMOD_NONE, keys::Extended(0x43)},
      {SDL_SCANCODE_F10, KMOD_NONE, keys::kF10},
      {SDL_SCANCODE_F11, KMOD_NONE, keys::Extended(0x85)},
      {SDL_SCANCODE_F12, KMOD_CAPS, keys::kF12},
      {SDL_SCANCODE_UP, KMOD_NONE, keys::kUp},
      {SDL_SCANCODE_DOWN, KMOD_NONE, keys::kDown},
      {SDL_SCANCODE_LEFT, KMOD_NUM, keys::kLeft},
      {SDL_SCANCODE_RIGHT, KMOD_NONE, keys::kRight},
      {SDL_SCANCODE_HOME, KMOD_NONE, keys::Extended(0x47)},
      {SDL_SCANCODE_END, KMOD_NONE, keys::Extended(0x4F)},
      {SDL_SCANCODE_PAGEUP, KMOD_NONE, keys::Extended(0x49)},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, keys::Extended(0x51)},
      {SDL_SCANCODE_INSERT, KMOD_NONE, keys::Extended(0x52)},
      {SDL_SCANCODE_DELETE, KMOD_NONE, keys::Extended(0x53)},
      // The keypad's arrows while Num Lock is off; with it on they type digits as text.
      {SDL_SCANCODE_KP_8, KMOD_NONE, keys::kUp},
      {SDL_SCANCODE_KP_4, KMOD_NONE, keys::kLeft},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, keys::Extended(0x53)},
      {SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
      {SDL_SCANCODE_KP_5, KMOD_NONE, std::nullopt},
      // Keys that type characters come as text, so they never arrive twice.
      {SDL_SCANCODE_A, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_1, KMOD_SHIFT, std::nullopt},
      {SDL_SCANCODE_APOSTROPHE, KMOD_SHIFT, std::nullopt},
      // No keys of the game.
      {SDL_SCANCODE_LSHIFT, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, std::nullopt},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(KeyOfScancode(c.code, c.modifiers), c.key)
        << SDL_GetScancodeName(c.code) << " mod " << c.modifiers;
  }
}

// A key of the old keyboard that the window cannot type would be lost to its players.
TEST(KeyOfScancode, ReachesEveryKeyOfTheOldKeyboard) {
  std::set<std::string> reached;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    if (auto key = KeyOfScancode(static_cast<SDL_Scancode>(code), KMOD_NUM)) reached.insert(*key);
  }
  for (const OldKeyEntry& k : OldKeys()) EXPECT_TRUE(reached.contains(KeyString(k.key))) << k.scriptName;
}

}  // namespace
}  // namespace ragy
