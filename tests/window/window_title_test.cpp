// The window's title: the status line, and a notice after it.
#include "platform/window/window_title.h"

#include <gtest/gtest.h>

namespace ragy {
namespace {

// Titles are compared whole, separators included: a {0, 0} status adds nothing after the name, {1,
// 0} still shows its zero, and an empty notice leaves no trailing dot.
TEST(WindowTitle, BoardAndSwitchingsThenTheNotice) {
  struct Case {
    GameStatus status;
    const char* notice;
    const char* title;
  };
  // In the last row only the notice's text before the newline reaches the title.
  const Case cases[] = {
      {{0, 0}, "", "ragyinta"},
      {{4, 57}, "", "ragyinta \u00b7 4/6 \u00b7 57"},
      {{1, 0}, "", "ragyinta \u00b7 1/6 \u00b7 0"},
      {{6, 1234}, "saved /p/x.png", "ragyinta \u00b7 6/6 \u00b7 1234 \u00b7 saved /p/x.png"},
      {{0, 0}, "saved /p/x.png", "ragyinta \u00b7 saved /p/x.png"},
      {{2, 9}, "Press it again.\nNyomd meg újra.", "ragyinta \u00b7 2/6 \u00b7 9 \u00b7 Press it again."},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowTitle(c.status, c.notice), c.title);
}

}  // namespace
}  // namespace ragy
