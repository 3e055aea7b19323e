// The script format: commands, key names, typed text, clock readings and snapshot names.
#include "platform/shared/script.h"

#include <gtest/gtest.h>

#include "platform/machine/keyboard.h"

namespace ragy {
namespace {

// The fixed file name lets the expected messages begin with play.txt. A failed parse returns no
// script and puts its reason in `error`.
std::optional<Script> Parse(const std::string& text, std::string& error) {
  return ParseScript(text, "play.txt", error);
}

TEST(Script, GoodLines) {
  // Comment and blank lines yield no entry but still count, so the first command is number 4. The
  // last line has no line end and must be read all the same.
  const std::string text =
      "# a comment\n"
      "\n"
      "   \n"
      "key space enter esc\n"
      "key  left\tright up down  \n"
      "type Jó ő á\n"
      "type  two\r\n"
      "clock 12:34:56.78 23:59:59.99 00:00:00.00\n"
      "snapshot board-1_A\n"
      "key # , \" N 7\n"
      "type";
  std::string error;
  const auto script = Parse(text, error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->file, "play.txt");
  ASSERT_EQ(script->lines.size(), 8u);
  // Entries are indexed from here on, which is why the size is checked with a fatal assertion
  // first.
  const auto& l = script->lines;
  EXPECT_EQ(l[0].number, 4);
  EXPECT_EQ(l[0].kind, ScriptLine::Kind::kKeys);
  EXPECT_EQ(l[0].keys, (std::vector<std::string>{" ", "\r", "\x1b"}));
  // Runs of blanks and tabs separate key names, and blanks at the end of the line add no key.
  EXPECT_EQ(l[1].keys, (std::vector<std::string>{keys::kLeft, keys::kRight, keys::kUp, keys::kDown}));
  // The text is UTF-8 in the script, but each character becomes one key holding its code page
  // byte.
  EXPECT_EQ(l[2].keys, (std::vector<std::string>{"J", "\xA2", " ", "\x93", " ", "\xA0"}));
  // Only the one blank after "type" separates; the rest of the line is typed.
  EXPECT_EQ(l[3].keys, (std::vector<std::string>{" ", "t", "w", "o"}));
  EXPECT_EQ(l[4].kind, ScriptLine::Kind::kClock);
  // Readings are hundredths of a second since midnight: 12:34:56 is 45296 seconds, and with .78
  // that makes 4529678. The largest reading is 8639999.
  EXPECT_EQ(l[4].readings, (std::vector<std::int32_t>{4529678, 8639999, 0}));
  EXPECT_EQ(l[5].kind, ScriptLine::Kind::kSnapshot);
  EXPECT_EQ(l[5].name, "board-1_A");
  // A # begins a comment at the start of a line; as an argument it is an ordinary key.
  EXPECT_EQ(l[6].keys, (std::vector<std::string>{"#", ",", "\"", "N", "7"}));
  EXPECT_EQ(l[7].number, 11);
  // `type` with nothing after it is valid and types nothing, whereas `key` without a name is an
  // error.
  EXPECT_TRUE(l[7].keys.empty());
}

TEST(Script, KeyNames) {
  struct Case {
    const char* name;
    std::string key;
  };
  // Each row is checked both ways, so a key may have just one name here. The codes of f1 to f10
  // run on from 0x3B to 0x44, but f11 and f12 continue at 0x85.
  const Case cases[] = {
      {"space", " "},
      {"enter", "\r"},
      {"esc", "\x1b"},
      {"backspace", "\b"},
      {"tab", "\t"},
      {"up", keys::Extended(0x48)},
      {"down", keys::Extended(0x50)},
      {"left", keys::Extended(0x4B)},
      {"right", keys::Extended(0x4D)},
      {"home", keys::Extended(0x47)},
      {"end", keys::Extended(0x4F)},
      {"pgup", keys::Extended(0x49)},
      {"pgdn", keys::Extended(0x51)},
      {"ins", keys::Extended(0x52)},
      {"del", keys::Extended(0x53)},
      {"f1", keys::Extended(0x3B)},
      {"f9", keys::Extended(0x43)},
      {"f10", keys::Extended(0x44)},
      {"f11", keys::Extended(0x85)},
      {"f12", keys::Extended(0x86)},
      {"a", "a"},
      {"N", "N"},
      {"é", "\x82"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(KeyOfName(k.name), k.key) << k.name;
    EXPECT_EQ(NameOfKey(k.key), k.name) << k.name;
  }
  // Names are case-sensitive, the function keys stop at f12, and a name of one character counts
  // only if the code page has that character.
  for (const char* bad : {"Space", "F10", "f13", "f0", "ab", "", "€", "↑", "ctrl"})
    EXPECT_FALSE(KeyOfName(bad)) << bad;
}

TEST(Script, Clock) {
  EXPECT_EQ(ParseClock("00:00:00.00"), 0);
  EXPECT_EQ(ParseClock("12:34:56.78"), 4529678);
  EXPECT_EQ(ParseClock("23:59:59.99"), 8639999);
  // The form is fixed: two digits in each field, the given separators, nothing before or after,
  // and each field within its range.
  for (const char* bad : {"24:00:00.00", "12:60:00.00", "12:00:60.00", "1:02:03.04", "12:34:56.7", "12:34:56",
                          "12-34-56.78", "12:34:56.789", "aa:bb:cc.dd", "12:34:56,78", " 12:34:56.78"}) {
    EXPECT_FALSE(ParseClock(bad)) << bad;
  }
  // Besides the two ends of the day, the values are one hour, one minute, one second and one
  // hundredth, so each field is seen carrying a 1 with zeros after it.
  for (std::int32_t h : {0, 4529678, 8639999, 360000, 6000, 100, 1}) EXPECT_EQ(ParseClock(FormatClock(h)), h);
  EXPECT_EQ(FormatClock(4529678), "12:34:56.78");
}

TEST(Script, AByteOrderMarkAtTheStartIsSkipped) {
  std::string error;
  // Left in place, the mark would become part of the first word and make `key` an unknown command.
  // One mark is skipped; a second one is treated as text, as the bad lines below show.
  const auto script = Parse("\xEF\xBB\xBFkey space\n", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->lines.size(), 1u);
  EXPECT_EQ(script->lines[0].keys, std::vector<std::string>{" "});
  // A name of exactly the longest length passes; the table of bad lines has one a character
  // longer. With .txt or .png added, 251 characters come to 255, the usual limit for a file name
  // on Linux.
  std::string longest(kMaxSnapshotName, 'a');
  EXPECT_TRUE(Parse("snapshot " + longest + "\n", error)) << error;
}

TEST(Script, BadLinesNameFileLineAndFault) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A message is the file, the line number and the fault. Comment and blank lines count towards
  // the number, and a good line before the bad one does not save the script. One \r before the
  // line end is dropped; a second one stays in the word and is shown as an escape.
  const Case cases[] = {
      {"key\n", "play.txt:1: 'key' needs at least one key name"},
      {"key space\nkey Space\n", "play.txt:2: unknown key name 'Space'"},
      {"# x\n\nkey f13\n", "play.txt:3: unknown key name 'f13'"},
      {"type ok\ntype 5€\n", "play.txt:2: character '€' is not in the code page"},
      {"type \xE2\x86\x91\n", "play.txt:1: character '↑' is not in the code page"},
      {"type a\tb\n", "play.txt:1: character '\\t' is not in the code page"},
      // Control characters and the bytes of terminal commands are shown as escapes.
      {"key space\r\r\n", "play.txt:1: unknown key name 'space\\r'"},
      {"key a\x0b\n", "play.txt:1: unknown key name 'a\\x0b'"},
      {"press\x1b[2J x\n", "play.txt:1: unknown command 'press\\x1b[2J'"},
      {"key \xC2\x9B\n", "play.txt:1: unknown key name '\\xc2\\x9b'"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFkey a\n", "play.txt:1: unknown command '\xEF\xBB\xBFkey'"},
      {"snapshot " + std::string(252, 'a') + "\n",
       "play.txt:1: snapshot name too long for the file system (252 characters, at most 251)"},
      {"clock\n", "play.txt:1: 'clock' needs at least one time HH:MM:SS.hh"},
      {"clock 12:00:00.00 24:00:00.00\n", "play.txt:1: bad time '24:00:00.00', expected HH:MM:SS.hh"},
      {"clock 1:00:00.00\n", "play.txt:1: bad time '1:00:00.00', expected HH:MM:SS.hh"},
      {"snapshot\n", "play.txt:1: 'snapshot' needs exactly one name"},
      {"snapshot a b\n", "play.txt:1: 'snapshot' needs exactly one name"},
      {"snapshot ../x\n", "play.txt:1: bad snapshot name '../x': letters, digits, - and _ only"},
      {"snapshot a.b\n", "play.txt:1: bad snapshot name 'a.b': letters, digits, - and _ only"},
      {"snapshot ő\n", "play.txt:1: bad snapshot name 'ő': letters, digits, - and _ only"},
      {"press space\n", "play.txt:1: unknown command 'press'"},
      {"Key space\n", "play.txt:1: unknown command 'Key'"},
      {"key space\r\nkey \xC5\n", "play.txt:2: not UTF-8 text"},
  };
  for (const Case& k : cases) {
    std::string error;
    EXPECT_FALSE(Parse(k.text, error)) << k.text;
    // The whole message is compared, so a change of wording in the parser has to be made here as
    // well.
    EXPECT_EQ(error, k.error) << k.text;
  }
}

}  // namespace
}  // namespace ragy
