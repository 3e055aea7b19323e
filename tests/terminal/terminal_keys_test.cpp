// The terminal's keys as the old keyboard's: what ncurses reads of each escape sequence and
// control character.
#include "platform/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "platform/machine/keyboard.h"
#include "platform/machine/old_keys.h"

namespace ragy {
namespace {

struct Case {
  TerminalInput input;
  std::optional<std::string> key;
};

TEST(KeyOfTerminal, GivesTheKeyStringsOfTheOldKeyboard) {
  const Case cases[] = {
      {{true, KEY_UP}, keys::kUp},
      {{true, KEY_DOWN}, keys::kDown},
      {{true, KEY_LEFT}, keys::kLeft},
      {{true, KEY_RIGHT}, keys::kRight},
      {{true, KEY_F(10)}, keys::kF10},
      {{true, KEY_F(12)}, keys::kF12},
      {{true, KEY_F(1)}, keys::Extended(0x3B)},
      {{true, KEY_F(11)}, keys::Extended(0x85)},
      {{true, KEY_F(13)}, std::nullopt},  // Shift+F1 on many terminals: no key of the old keyboard
      {{true, KEY_ENTER}, "\r"},
      {{true, KEY_BACKSPACE}, "\b"},
      {{true, KEY_HOME}, KeyString(OldKey::kHome)},
      {{true, KEY_NPAGE}, KeyString(OldKey::kPageDown)},
      {{true, KEY_DC}, KeyString(OldKey::kDelete)},
      {{true, KEY_MOUSE}, std::nullopt},
      {{false, '\r'}, "\r"},
      {{false, '\n'}, "\r"},
      {{false, ' '}, " "},
      {{false, 0x7F}, "\b"},  // Backspace as most terminals send it
      {{false, '\b'}, "\b"},
      {{false, 0x1B}, "\x1b"},
      {{false, '\t'}, "\t"},
      {{false, 'a'}, std::nullopt},  // typed text
      {{false, 0x03}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOfTerminal(c.input), c.key) << c.input.isKeyCode << " " << c.input.value;
  }
}

TEST(TypedCharacter, OnlyTextIsTyped) {
  for (int ch : std::initializer_list<int>{'a', 'Z', '7', '"', 0xE9, 0x151, 0x301, 0x20AC})
    EXPECT_TRUE(TypedCharacter({false, ch})) << ch;
  for (int ch : std::initializer_list<int>{' ', '\r', 0x1B, 0x7F, 0x01, 0x9B})
    EXPECT_FALSE(TypedCharacter({false, ch})) << ch;
  EXPECT_FALSE(TypedCharacter({true, 'a'}));  // a key code of that number is no letter
}

// A key of the old keyboard that the terminal cannot type would be lost to its players.
TEST(KeyOfTerminal, ReachesEveryKeyOfTheOldKeyboard) {
  std::set<std::string> reached;
  for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
    if (auto key = KeyOfTerminal({true, code})) reached.insert(*key);
  }
  for (int ch = 0; ch < 0x80; ++ch) {
    if (auto key = KeyOfTerminal({false, ch})) reached.insert(*key);
  }
  for (const OldKeyEntry& k : OldKeys()) EXPECT_TRUE(reached.contains(KeyString(k.key))) << k.scriptName;
}

// The sequences given to ncurses where the terminal's description lacks them: each one a key,
// each escape sequence once.
TEST(CommonSequences, EachIsAKeyOfTheOldKeyboard) {
  std::set<std::string> sequences;
  for (const KnownSequence& known : CommonSequences()) {
    EXPECT_TRUE(KeyOfTerminal({true, known.code})) << known.sequence + 1;
    EXPECT_EQ(known.sequence[0], '\x1b') << known.sequence + 1;
    EXPECT_TRUE(sequences.insert(known.sequence).second) << known.sequence + 1;
  }
  std::set<std::string> reached;
  for (const KnownSequence& known : CommonSequences()) reached.insert(*KeyOfTerminal({true, known.code}));
  for (const std::string& key : {keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kF10, keys::kF12})
    EXPECT_TRUE(reached.contains(key));
}

}  // namespace
}  // namespace ragy
