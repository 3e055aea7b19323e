#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ragy {

// The old keyboard's keys that type no character: the five control keys and the 22 extended
// ones. Every front end maps its own names of keys (SDL's scancodes, the browser's codes, a
// gamepad's buttons) onto these, and the script writes them by their names here.
enum class OldKey {
  kSpace,
  kEnter,
  kEsc,
  kBackspace,
  kTab,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

struct OldKeyEntry {
  OldKey key;
  std::string_view scriptName;
  // A control key is its character; an extended key is code 0 and then its scan code.
  char code;
  int scan;
};

// Every OldKey once, in the order the script's key names are listed.
std::span<const OldKeyEntry> OldKeys();

// The key string the program reads for the key: one character, or code 0 then the scan code.
std::string KeyString(OldKey key);
// The key of a script name ("f10", "pgup"), and the script name of a key string.
std::optional<OldKey> OldKeyNamed(std::string_view scriptName);
std::optional<std::string_view> ScriptNameOf(const std::string& keyString);

}  // namespace ragy
