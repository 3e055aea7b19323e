#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// One line of a script: keys typed at once, clock readings to come, or a snapshot.
struct ScriptLine {
  enum class Kind { kKeys, kClock, kSnapshot };
  int number = 0;  // line number in the file, from 1
  Kind kind = Kind::kKeys;
  std::vector<std::string> keys;       // key strings as the program reads them
  std::vector<std::int32_t> readings;  // hundredths of a second since midnight
  std::string name;                    // snapshot name
};

struct Script {
  std::string file;
  std::vector<ScriptLine> lines;
};

// Parses a whole script; on the first malformed line gives std::nullopt and sets `error` to
// "FILE:LINE: what is wrong".
std::optional<Script> ParseScript(std::string_view text, const std::string& file, std::string& error);

// The key string of a key name ("space", "f10", "a", ...), if it is one.
std::optional<std::string> KeyOfName(std::string_view name);
// The name a key string is written under in a script (the inverse of KeyOfName).
std::string NameOfKey(const std::string& key);
// "HH:MM:SS.hh" to hundredths, if well formed.
std::optional<std::int32_t> ParseClock(std::string_view text);
std::string FormatClock(std::int32_t hundredths);

}  // namespace ragy
