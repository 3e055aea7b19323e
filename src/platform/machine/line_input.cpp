#include "platform/machine/line_input.h"

#include "platform/machine/platform.h"

namespace ragy {
namespace {
constexpr std::size_t kLongestLine = 255;
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
}  // namespace

std::optional<std::string> AcceptedField(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    const std::size_t close = line.find('"');
    if (close == std::string_view::npos) return std::string(line);
    if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, close));
  }
  if (line.find_first_of(",\"") != std::string_view::npos) return std::nullopt;
  return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

std::string Platform::InputLine(std::string_view prompt) {
  CheckPoint();
  const OwnPoll poll(*this, Wait::kNameEntry);
  TextSurface& surface = video_.Surface();
  for (;;) {
    surface.Write(prompt);
    surface.Write("? ");
    Changed();
    // The editor runs as one piece: its polls have no check point, so F10 and F12 wait for
    // the line to be accepted.
    std::string line;
    for (;;) {
      const std::string key = PollKey();
      if (key.size() != 1) continue;  // nothing typed, or an extended key
      const char ch = key[0];
      if (ch == kEnter) break;
      if (ch == kBackspace) {
        if (line.empty()) continue;
        line.pop_back();
        // Back one cell, to the last column of the row above from the first; the cell is
        // blanked and the cursor stays on it. Above the top row (the line's start has
        // scrolled away) there is no cell left to blank.
        int row = surface.CursorRow();
        int column = surface.CursorColumn() - 1;
        if (column < 1) {
          if (row == 1) continue;
          --row;
          column = surface.Columns();
        }
        surface.Locate(row, column);
        surface.Write(" ");
        surface.Locate(row, column);
        Changed();
        continue;
      }
      if (static_cast<unsigned char>(ch) < 0x20 || line.size() >= kLongestLine) continue;
      line += ch;
      surface.Write(key);
      Changed();
    }
    surface.EndLine();
    Changed();
    if (auto field = AcceptedField(line)) {
      CheckPoint();
      return *field;
    }
    surface.Write("Redo from start");
    surface.EndLine();
    Changed();
  }
}

}  // namespace ragy
