#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/machine/keyboard.h"

namespace ragy {
namespace {

struct Press {
  const char* code;
  const char* key;
  std::optional<std::string> expected;
};

TEST(WebKeys, PressesGiveTheGamesKeys) {
  const Press presses[] = {
      // By physical key, whatever the key says.
      {"Enter", "Enter", "\r"},
      {"NumpadEnter", "Enter", "\r"},
      {"Escape", "Escape", "\x1b"},
      {"Backspace", "Backspace", "\b"},
      {"Tab", "Tab", "\t"},
      {"Space", " ", " "},
      {"ArrowUp", "ArrowUp", keys::kUp},
      {"ArrowLeft", "ArrowLeft", keys::kLeft},
      {"F1", "F1", keys::Extended(0x3B)},
      {"F10", "F10", keys::kF10},
      {"F11", "F11", keys::Extended(0x85)},
      {"F12", "F12", keys::kF12},
      {"Delete", "Delete", keys::Extended(0x53)},
      // The keypad by what it does: digits with Num Lock on, arrows with it off.
      {"Numpad8", "8", "8"},
      {"Numpad8", "ArrowUp", keys::kUp},
      {"Numpad3", "PageDown", keys::Extended(0x51)},
      // Typed characters by what they type, in the code page, whatever the layout.
      {"KeyA", "a", "a"},
      {"KeyQ", "A", "A"},
      {"Digit0", "ö", "\x94"},
      {"Equal", "ó", "\xA2"},
      {"BracketLeft", "ő", "\x93"},
      {"Quote", "á", "\xA0"},
      {"Semicolon", "é", "\x82"},
      {"Digit1", "\"", "\""},
      // The Hungarian letters that the code page lacks, as the nearest it holds.
      {"Backslash", "ű", "\x81"},
      {"Backslash", "Ű", "\x9A"},
      {"BracketLeft", "Ő", "\x99"},
      {"Digit0", "Ö", "\x99"},
      {"IntlBackslash", "Í", "I"},
      {"Equal", "Ó", "O"},
      {"BracketRight", "Ú", "U"},
      // A character typed decomposed is the letter it stands for.
      {"", "e\u0301", "\x82"},
      {"", "U\u030B", "\x9A"},
      {"", "a\u0301b", std::nullopt},  // two characters
      // Nothing for the game.
      {"ShiftLeft", "Shift", std::nullopt},
      {"BracketRight", "Dead", std::nullopt},
      {"KeyA", "", std::nullopt},              // a shortcut: the page sends no character
      {"KeyE", "\xE2\x82\xAC", std::nullopt},  // € is not in the code page
      // The code page's glyphs of control bytes never reach the name entry.
      {"", "\u263A", std::nullopt},
      {"", "\u2665", std::nullopt},
      {"", "\u2191", std::nullopt},
      {"", "\u00B6", std::nullopt},
      {"KeyX", "ab", std::nullopt},
      {"Numpad5", "Clear", std::nullopt},
      {"ArrowUpX", "\xff", std::nullopt},  // not UTF-8
  };
  for (const Press& p : presses) {
    EXPECT_EQ(KeyOfPress(p.code, p.key), p.expected) << p.code << " / " << p.key;
  }
}

}  // namespace
}  // namespace ragy
