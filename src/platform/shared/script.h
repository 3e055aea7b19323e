#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

class ScriptFile;

// A script: its lines parsed whole from a text, or, for a script file, read one at a time from
// `source` as they are reached, so that a script of any length takes little memory.
struct Script {
  std::string file;
  std::vector<ScriptLine> lines;
  std::shared_ptr<ScriptFile> source;
};

// A line longer than this is a script error; a snapshot name longer than this would make
// NAME.png too long a file name for the usual file systems (255 bytes).
inline constexpr std::size_t kMaxScriptLine = 1 << 20;
inline constexpr std::size_t kMaxSnapshotName = 251;
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Parses a whole script; on the first malformed line gives std::nullopt and sets `error` to
// "FILE:LINE: what is wrong". A byte-order mark at the start is skipped.
std::optional<Script> ParseScript(std::string_view text, const std::string& file, std::string& error);
// Parses one line (its line end dropped; a CR before it is dropped here). A blank or comment
// line leaves `result` empty; false with `error` set to what is wrong when the line is
// malformed (the caller puts "FILE:LINE: " before it).
bool ParseScriptLine(std::string_view line, int number, std::optional<ScriptLine>& result, std::string& error);
std::string_view WithoutByteOrderMark(std::string_view text);
// Text from a script line as a message may show it: control characters, and bytes that are
// not UTF-8, written as escapes (\r, \t, \x0b), so that nothing reaches a terminal raw.
std::string Escaped(std::string_view text);

// The key string of a key name ("space", "f10", "a", ...), if it is one.
std::optional<std::string> KeyOfName(std::string_view name);
// The name a key string is written under in a script (the inverse of KeyOfName).
std::string NameOfKey(const std::string& key);
// "HH:MM:SS.hh" to hundredths, if well formed.
std::optional<std::int32_t> ParseClock(std::string_view text);
std::string FormatClock(std::int32_t hundredths);

}  // namespace ragy
