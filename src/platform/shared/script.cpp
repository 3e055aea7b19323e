/*
 * Turns script text into commands, and keys, times and quoted text back into printable form. A
 * script is cut at its line feeds and each line is parsed by itself; the first malformed one ends
 * the parse. Key names and typed text become byte strings in the code page, and clock times become
 * hundredths of a second since midnight. Script text quoted in an error passes through Escaped
 * first. Nothing is kept from one call to the next, so a line can be parsed wherever it was read
 * from.
 */
#include "platform/shared/script.h"

#include <string>
#include <utility>

#include "platform/machine/code_page.h"
#include "platform/machine/old_keys.h"

namespace ragy {
namespace {

// The words are views into `line`, good only while its storage lives. A run of blanks gives no
// empty word, which is why a caller may look at a word's first character without a check.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The name becomes a file name, so there is no dot or slash that could lead out of the snapshot
// directory. The ranges are spelled out so that the locale has no say.
bool ValidSnapshotName(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                    ch == '-' || ch == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// A named key wins over a single character. Otherwise the name must be exactly one character that
// the code page has: "é" is two bytes of UTF-8 but one character, and gives a key of one byte.
std::optional<std::string> KeyOfName(std::string_view name) {
  if (const auto key = OldKeyNamed(name)) return KeyString(*key);
  const auto chars = DecodeUtf8(name);
  if (!chars || chars->size() != 1 || (*chars)[0] == U' ') return std::nullopt;
  const auto byte = UnicodeToCodePage((*chars)[0]);
  if (!byte) return std::nullopt;
  return std::string(1, static_cast<char>(*byte));
}

std::string NameOfKey(const std::string& key) {
  if (const auto name = ScriptNameOf(key)) return std::string(*name);
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
  // letters would get no name. A key with no name gives an empty string.
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) > 0x20) {
    return EncodeUtf8(CodePageToUnicode(static_cast<std::uint8_t>(key[0])));
  }
  return {};
}

std::optional<std::int32_t> ParseClock(std::string_view t) {
  if (t.size() != 11 || t[2] != ':' || t[5] != ':' || t[8] != '.') return std::nullopt;
  int v[4] = {};
  // The parts start at 0, 3, 6 and 9, two digits each, with the separators checked above between
  // them.
  for (int part = 0; part < 4; ++part) {
    const char a = t[part * 3];
    const char b = t[part * 3 + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    v[part] = (a - '0') * 10 + (b - '0');
  }
  if (v[0] > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
  // "01:02:03.04" gives (1 * 60 + 2) * 60 + 3 = 3723 seconds, so 372304. The largest, 23:59:59.99,
  // is 8639999 and fits easily.
  return ((v[0] * 60 + v[1]) * 60 + v[2]) * 100 + v[3];
}

// Without printf, which the page's program does not link: each part as "%02d" writes it.
std::string FormatClock(std::int32_t h) {
  const auto two = [](std::int32_t v) {
    return v >= 0 && v < 10 ? "0" + std::to_string(v) : std::to_string(v);
  };
  // 372304 gives 1, 62 % 60 = 2, 3723 % 60 = 3 and 4, so "01:02:03.04". The hours wrap: 8640000 is
  // written as 00:00:00.00.
  return two(h / 360000 % 24) + ":" + two(h / 6000 % 60) + ":" + two(h / 100 % 60) + "." + two(h % 100);
}

// A backslash in the text is copied as it stands, so the result is for reading and cannot be
// turned back with certainty.
std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  const auto hex = [&](unsigned byte) {
    out += "\\x";
    // The high half comes first: 0x1b is written as \x1b.
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      switch (byte) {
        case '\r':
          out += "\\r";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          hex(byte);
      }
      ++i;
      continue;
    }
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    // A whole UTF-8 sequence is kept unless it stands for a control character (U+0080 to
    // U+009F act on some terminals); a byte that starts none is written in hex.
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // The length is only what the first byte promises. A sequence cut off by the end of the text
    // is not decoded, and its bytes go out in hex.
    const auto chars =
        length > 1 && i + length <= text.size() ? DecodeUtf8(text.substr(i, length)) : std::nullopt;
    if (!chars || chars->size() != 1 || ((*chars)[0] >= 0x80 && (*chars)[0] <= 0x9F)) {
      // A control character is escaped whole: U+0085 becomes \xc2\x85. For a malformed sequence
      // only the first byte is consumed, so a good character right after it is still kept.
      const std::size_t n = chars ? length : 1;
      for (std::size_t k = 0; k < n; ++k) hex(static_cast<unsigned char>(text[i + k]));
      i += n;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

// `result` is filled only at the very end, so a line that fails halfway, such as one with a bad
// third key, hands over none of its keys.
bool ParseScriptLine(std::string_view line, int number, std::optional<ScriptLine>& result,
                     std::string& error) {
  result.reset();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto fail = [&](const std::string& text) {
    error = text;
    return false;
  };
  // This comes before the test for a comment, so comments must be UTF-8 too.
  if (!DecodeUtf8(line)) return fail("not UTF-8 text");
  const auto words = Words(line);
  if (words.empty() || words[0][0] == '#') return true;
  ScriptLine out;
  out.number = number;
  const std::string_view command = words[0];
  if (command == "key") {
    if (words.size() < 2) return fail("'key' needs at least one key name");
    for (std::size_t i = 1; i < words.size(); ++i) {
      const auto key = KeyOfName(words[i]);
      if (!key) return fail("unknown key name '" + Escaped(words[i]) + "'");
      out.keys.push_back(*key);
    }
  } else if (command == "type") {
    // The text is taken from the line itself, since splitting into words would lose its blanks.
    // Only one blank after the command is dropped: "type", two spaces and "a b" types four keys,
    // the first a space. The first "type" found is the command, as only blanks can stand before
    // it.
    const std::size_t start = line.find("type") + 4;
    std::string_view rest = line.substr(start);
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    const std::u32string chars = DecodeUtf8(rest).value_or(std::u32string{});
    for (char32_t ch : chars) {
      const auto byte = UnicodeToCodePage(ch);
      if (!byte) return fail("character '" + Escaped(EncodeUtf8(ch)) + "' is not in the code page");
      out.keys.emplace_back(1, static_cast<char>(*byte));
    }
  } else if (command == "clock") {
    out.kind = ScriptLine::Kind::kClock;
    if (words.size() < 2) return fail("'clock' needs at least one time HH:MM:SS.hh");
    for (std::size_t i = 1; i < words.size(); ++i) {
      const auto t = ParseClock(words[i]);
      if (!t) return fail("bad time '" + Escaped(words[i]) + "', expected HH:MM:SS.hh");
      out.readings.push_back(*t);
    }
  } else if (command == "snapshot") {
    out.kind = ScriptLine::Kind::kSnapshot;
    if (words.size() != 2) return fail("'snapshot' needs exactly one name");
    if (!ValidSnapshotName(words[1])) {
      return fail("bad snapshot name '" + Escaped(words[1]) + "': letters, digits, - and _ only");
    }
    // The name is plain ASCII by now, so its size in bytes is also its number of characters.
    if (words[1].size() > kMaxSnapshotName) {
      return fail("snapshot name too long for the file system (" + std::to_string(words[1].size()) +
                  " characters, at most " + std::to_string(kMaxSnapshotName) + ")");
    }
    out.name = words[1];
  } else {
    return fail("unknown command '" + Escaped(command) + "'");
  }
  result = std::move(out);
  return true;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

std::optional<Script> ParseScript(std::string_view text, const std::string& file, std::string& error) {
  text = WithoutByteOrderMark(text);
  Script script;
  script.file = file;
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // A last line without a line feed puts `at` past the size, which ends the loop. A line feed at
    // the very end does not count as starting another line.
    at = end + 1;
    // Blank and comment lines are counted as well, so the number agrees with an editor's.
    ++number;
    std::optional<ScriptLine> parsed;
    std::string what;
    if (!ParseScriptLine(line, number, parsed, what)) {
      error = file + ":" + std::to_string(number) + ": " + what;
      return std::nullopt;
    }
    if (parsed) script.lines.push_back(std::move(*parsed));
  }
  return script;
}

}  // namespace ragy
