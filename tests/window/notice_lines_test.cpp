// A notice as the window writes it under the picture, and where the strip goes.
#include "platform/window/notice_lines.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/window/presenter.h"

namespace ragy {
namespace {

// An empty notice gives no lines and height 0. A newline in the notice starts a new line, so each
// language keeps its own.
TEST(FitNotice, TwoLanguagesOnTwoLinesInTheCodePage) {
  const NoticeLines none = FitNotice("", 640, 480);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(none.Height(), 0);

  const std::string notice = "Press Kil\u00e9p:F12 again to quit.\nA kil\u00e9p\u00e9shez nyomd meg.";
  struct Case {
    int width, height, scale;
  };
  // Width and height both limit the scale: 1920x1200 gets 3, but 640x1200, just as high, gets 2.
  // At 3 the first line, 30 letters and a margin of 2, would need 32 * 8 * 3 = 768 pixels.
  for (const Case c : {Case{640, 480, 1}, Case{1280, 960, 2}, Case{1920, 1200, 3}, Case{640, 1200, 2}}) {
    const NoticeLines fitted = FitNotice(notice, c.width, c.height);
    EXPECT_EQ(fitted.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(fitted.lines, (std::vector<std::string>{CodePage("Press Kil\u00e9p:F12 again to quit."),
                                                      CodePage("A kil\u00e9p\u00e9shez nyomd meg.")}))
        << c.width << "x" << c.height;
    EXPECT_GT(fitted.Height(), 2 * 8 * fitted.scale);
    EXPECT_LT(fitted.Height(), c.height / 8);
    // The second line starts no higher than where the first one's letters end, and its own letters
    // end inside the strip.
    EXPECT_GT(fitted.LineTop(1), fitted.LineTop(0) + 8 * fitted.scale - 1);
    EXPECT_LE(fitted.LineTop(1) + 8 * fitted.scale, fitted.Height());
  }
}

TEST(FitNotice, ALongLineIsBrokenAtBlanksAndLosesNothing) {
  struct Case {
    std::string line;
    std::vector<std::string> pieces;
  };
  // At 320 pixels a line holds 320 / 8 - 2 = 38 letters. The words up to "and" take 34 and " goes"
  // would make 39, so the line breaks there and the blank is dropped. The path has 50 letters and
  // no blank, so it is cut into 38 and 12.
  const Case cases[] = {
      {"saved /home/player/Pictures/ragyinta-20261224-142500.png",
       {"saved", "/home/player/Pictures/ragyinta-2026122", "4-142500.png"}},
      {"this line has many words in it and goes on and on past the edge of the window",
       {"this line has many words in it and", "goes on and on past the edge of the", "window"}},
  };
  for (const Case& c : cases) {
    const NoticeLines fitted = FitNotice(c.line, 320, 480);
    EXPECT_EQ(fitted.lines, c.pieces);
    for (const std::string& piece : fitted.lines) {
      EXPECT_LE(static_cast<int>(piece.size() + 2) * 8 * fitted.scale, 320) << piece;
    }
  }
  // 100 letters without a blank make 38 + 38 + 24.
  const NoticeLines unbroken = FitNotice(std::string(100, 'x'), 320, 480);
  EXPECT_EQ(unbroken.lines.size(), 3u) << "a word longer than a line is cut where the line ends";
}

TEST(FitNotice, ALetterTheCodePageLacksIsAQuestionMark) {
  EXPECT_EQ(FitNotice("\u0171r \u00fcr", 640, 480).lines, std::vector<std::string>{CodePage("?r \u00fcr")});
  // The literal is in two parts because a b right after \xff would be read as one more hex digit.
  EXPECT_EQ(FitNotice("a\xff"
                      "b",
                      640, 480)
                .lines.size(),
            1u)
      << "bytes that are not UTF-8 are shown too";
}

TEST(LayOut, TheNoticeLiesRightUnderThePictureAndAboveTheButtons) {
  struct Size {
    int w, h;
    bool answers;
  };
  for (const Size s : {Size{640, 480, false}, Size{1920, 1080, false}, Size{1600, 1200, true},
                       Size{700, 2000, true}, Size{640, 400, false}}) {
    const WindowLayout plain = LayOut(s.w, s.h, false, s.answers);
    EXPECT_EQ(plain.notice, Box{});
    const WindowLayout noted = LayOut(s.w, s.h, false, s.answers, 60);
    const Box& p = noted.picture;
    // The strip is as wide as the window, not as the picture, and keeps the 60 pixels asked for;
    // the picture gives way.
    EXPECT_EQ(noted.notice, (Box{0, p.y + p.h, s.w, 60})) << s.w << "x" << s.h;
    EXPECT_LE(p.h, s.h - 60);
    if (s.answers) {
      EXPECT_LE(noted.notice.y + noted.notice.h, noted.yes.y) << s.w << "x" << s.h;
    }
    EXPECT_LE(noted.notice.y + noted.notice.h, s.h);
  }
  // Half of the window's 480 pixels is the limit, however much is asked for.
  EXPECT_LE(LayOut(640, 480, false, false, 5000).notice.h, 240) << "a notice never takes more than half";
}

}  // namespace
}  // namespace ragy
