#include "platform/window/key_translation.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/keyboard.h"
#include "platform/old_keys.h"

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

struct TextCase {
  const char* utf8;
  std::vector<std::string> keys;
};

TEST(KeysOfText, TranslatesTypedTextToTheCodePage) {
  const TextCase cases[] = {
      {"a", {"a"}},
      {"N", {"N"}},
      {"\"", {"\""}},
      {"ő", {"\x93"}},
      {"á", {"\xA0"}},
      {"é", {"\x82"}},
      {"Á", {"\x8F"}},
      {"ab7", {"a", "b", "7"}},
      {" ", {}},     // the blank comes as a key
                     // press
      {"€", {}},     // outside the code page
      {"\xC3", {}},  // not UTF-8
      // The Hungarian letters that the code page lacks, as the nearest it holds.
      {"Szűcs Őze", {"S", "z", "\x81", "c", "s", "\x99", "z", "e"}},
      {"ŰÍÓÚ", {"\x9A", "I", "O", "U"}},
      // Decomposed, as some input methods and pastes give it: a letter and its accent.
      {"e\u0301", {"\x82"}},
      {"Pa\u0301l", {"P", "\xA0", "l"}},
      {"o\u030B", {"\x93"}},
      {"u\u030B", {"\x81"}},     // ű, and so ü
      {"O\u0301", {"O"}},        // Ó, and so O
      {"x\u0301", {"x"}},        // no such letter: the accent alone is not in the code page
      {"u\u0308\u0301", {"u"}},  // two accents make no letter of the code page
      // The code page's glyphs of control bytes never reach the name entry.
      {"\u263A\u2665\u2191\u25BA", {}},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(KeysOfText(c.utf8), c.keys) << c.utf8;
  }
}

}  // namespace
}  // namespace ragy
