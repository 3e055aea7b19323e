#include "platform/window/notice_lines.h"

#include <algorithm>
#include <string_view>

#include "platform/machine/code_page.h"

namespace ragy {
namespace {

constexpr int kGlyph = 8;
// Between two lines and around them, in glyph pixels.
constexpr int kLeading = 3;
constexpr int kMargin = 4;

// A notice's bytes in the code page, line by line.
std::vector<std::string> CodePageLines(const std::string& notice) {
  std::vector<std::string> lines(1);
  std::u32string text;
  if (const auto decoded = DecodeUtf8(notice)) {
    text = *decoded;
  } else {
    text.assign(notice.begin(), notice.end());  // not UTF-8: shown byte by byte, as far as it can be
  }
  for (const char32_t ch : text) {
    if (ch == U'\n') {
      lines.emplace_back();
      continue;
    }
    // The glyphs of the code page's first 32 bytes (the arrows) are written as the screen writes them.
    const auto byte = UnicodeToCodePage(ch, true);
    lines.back().push_back(static_cast<char>(byte ? *byte : '?'));
  }
  return lines;
}

// `line` broken into pieces of at most `columns` bytes, at the last blank that allows it.
void Break(std::string_view line, std::size_t columns, std::vector<std::string>& out) {
  while (line.size() > columns) {
    std::size_t cut = line.rfind(' ', columns);
    if (cut == std::string_view::npos || cut == 0) cut = columns;
    out.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  out.emplace_back(line);
}

}  // namespace

int NoticeLines::Height() const {
  if (lines.empty()) return 0;
  const int count = static_cast<int>(lines.size());
  return scale * (count * kGlyph + (count - 1) * kLeading + 2 * kMargin);
}

int NoticeLines::LineTop(int i) const { return scale * (kMargin + i * (kGlyph + kLeading)); }

int NoticeRoom(int height) {
  if (height < 1) return 0;
  return NoticeLines{std::max(1, height / 400), {"", ""}}.Height();
}

int HeightWithNoticeRoom(int pictureHeight) {
  int height = pictureHeight + NoticeRoom(pictureHeight);
  while (height - NoticeRoom(height) < pictureHeight) ++height;
  return height;
}

NoticeLines FitNotice(const std::string& notice, int width, int height, int room) {
  NoticeLines fitted;
  if (notice.empty() || width < 1 || height < 1) return fitted;
  const std::vector<std::string> lines = CodePageLines(notice);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // One glyph pixel for every 400 pixels of height: two lines take about a fifteenth of it.
  fitted.scale = std::max(1, height / 400);
  const auto fits = [&](int scale) {
    return static_cast<long long>(longest + 2) * kGlyph * scale <= static_cast<long long>(width);
  };
  while (fitted.scale > 1 && !fits(fitted.scale)) --fitted.scale;
  for (;; --fitted.scale) {
    fitted.lines.clear();
    const std::size_t columns = static_cast<std::size_t>(std::max(1, width / (kGlyph * fitted.scale) - 2));
    for (const std::string& line : lines) Break(line, columns, fitted.lines);
    if (room <= 0 || fitted.scale == 1 || fitted.Height() <= room) return fitted;
  }
}

}  // namespace ragy
