// A notice as the window writes it under the picture, and where the strip goes.
#include "platform/window/notice_lines.h"

#include <gtest/gtest.h>

#include "platform/machine/code_page.h"
#include "platform/shared/pointer_keys.h"
#include "platform/window/presenter.h"

namespace ragy {
namespace {

TEST(FitNotice, TwoLanguagesOnTwoLinesInTheCodePage) {
  // An empty notice gives no lines and no height, so nothing is taken up under the picture.
  const NoticeLines none = FitNotice("", 640, 480);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(none.Height(), 0);

  const std::string notice = "Press Kil\u00e9p:F12 again to quit.\nA kil\u00e9p\u00e9shez nyomd meg.";
  struct Case {
    int width, height, scale;
  };
  // Height and width both limit the scale: at 1200 high, a window 1920 wide gets 3, but one 640
  // wide gets 2. The longer line has 30 letters, and with two cells of margin scale 3 would need
  // 32 * 8 * 3 = 768 pixels, scale 2 only 512.
  for (const Case c : {Case{640, 480, 1}, Case{1280, 960, 2}, Case{1920, 1200, 3}, Case{640, 1200, 2}}) {
    const NoticeLines fitted = FitNotice(notice, c.width, c.height);
    EXPECT_EQ(fitted.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(fitted.lines, (std::vector<std::string>{CodePage("Press Kil\u00e9p:F12 again to quit."),
                                                      CodePage("A kil\u00e9p\u00e9shez nyomd meg.")}))
        << c.width << "x" << c.height;
    // Strictly more than two rows of 8-pixel glyphs, so some spacing must be part of the height.
    EXPECT_GT(fitted.Height(), 2 * 8 * fitted.scale);
    EXPECT_LT(fitted.Height(), c.height / 8);
    // The second line may start right where the glyphs of the first end, but may not overlap them.
    EXPECT_GT(fitted.LineTop(1), fitted.LineTop(0) + 8 * fitted.scale - 1);
    EXPECT_LE(fitted.LineTop(1) + 8 * fitted.scale, fitted.Height());
  }
}

TEST(FitNotice, ALongLineIsBrokenAtBlanksAndLosesNothing) {
  struct Case {
    std::string line;
    std::vector<std::string> pieces;
  };
  // At 320 pixels and scale 1 a line holds 320 / 8 - 2 = 38 letters. "goes" would make the first
  // line of words 39 long, so it moves down and the blank at the break is dropped. The path is
  // longer than 38, so it starts on a line of its own and is cut after 38 letters.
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
      // The lines are in the code page, one byte a glyph, so size() counts cells; the 2 is the
      // margin.
      EXPECT_LE(static_cast<int>(piece.size() + 2) * 8 * fitted.scale, 320) << piece;
    }
  }
  // 100 letters make 38 + 38 + 24.
  const NoticeLines unbroken = FitNotice(std::string(100, 'x'), 320, 480);
  EXPECT_EQ(unbroken.lines.size(), 3u) << "a word longer than a line is cut where the line ends";
}

TEST(FitNotice, ALetterTheCodePageLacksIsAQuestionMark) {
  EXPECT_EQ(FitNotice("\u0171r \u00fcr", 640, 480).lines, std::vector<std::string>{CodePage("?r \u00fcr")});
  // The arrows of the board's legend are the code page's, as the screen writes them.
  EXPECT_EQ(FitNotice("Fel:\u2191 \u2192\u0007", 640, 480).lines,
            std::vector<std::string>{CodePage("Fel:↑ →") + "?"});
  // The literal is split because "\xffb" would be read as one hex escape.
  EXPECT_EQ(FitNotice("a\xff"
                      "b",
                      640, 480)
                .lines.size(),
            1u)
      << "bytes that are not UTF-8 are shown too";
}

TEST(LayOut, TheNoticeHasItsRoomUnderThePictureAndAboveTheButtons) {
  struct Size {
    int w, h;
    bool answers;
  };
  const std::string question = PointerKeys::kGiveUpQuestion;
  for (const Size s :
       {Size{640, 480, false}, Size{960, 747, false}, Size{1280, 960, false}, Size{1920, 1080, false},
        Size{1600, 1200, true}, Size{700, 2000, true}, Size{640, 400, false}, Size{1280, 1024, true}}) {
    // The room passed in is a minimum: the layout may give the notice more, but not less, as
    // checked below.
    const WindowLayout layout = LayOut(s.w, s.h, false, s.answers, NoticeRoom(s.h));
    const Box& p = layout.picture;
    EXPECT_EQ(layout.notice.y, p.y + p.h) << s.w << "x" << s.h;
    EXPECT_EQ(layout.notice.w, s.w) << s.w << "x" << s.h;
    const int end = layout.notice.y + layout.notice.h;
    if (s.answers) {
      EXPECT_LE(end, layout.yes.y) << s.w << "x" << s.h;
      // The gap left above the buttons is at most one button's height.
      EXPECT_GE(end + layout.yes.h, layout.yes.y)
          << "all the room down to the buttons, " << s.w << "x" << s.h;
    } else {
      EXPECT_EQ(end, s.h) << s.w << "x" << s.h;
    }
    EXPECT_GE(layout.notice.h, NoticeRoom(s.h)) << s.w << "x" << s.h;
    // The questions of the pointer fit their room: shown, they cover nothing.
    EXPECT_LE(FitNotice(question, s.w, s.h, layout.notice.h).Height(), layout.notice.h) << s.w << "x" << s.h;
    EXPECT_GE(p.y, 0);
  }
  // 5000 is far more than the window has, so the room is capped at 480 / 2 = 240.
  EXPECT_LE(LayOut(640, 480, false, false, 5000).notice.h, 240) << "the room never takes more than half";
}

TEST(NoticeRoom, AWindowOfAWholeScaleKeepsItsPictureWhole) {
  for (int picture = 200; picture <= 2400; ++picture) {
    // The height must be the smallest that leaves the picture its full size once the room is taken
    // off; one pixel less already falls short.
    const int height = HeightWithNoticeRoom(picture);
    EXPECT_GE(height - NoticeRoom(height), picture) << picture;
    EXPECT_LT(height - 1 - NoticeRoom(height - 1), picture) << picture;
  }
  // The window of a first start: the picture at a whole scale of 320x240.
  for (int scale = 2; scale <= 8; ++scale) {
    const int picture = 240 * scale;
    const int height = HeightWithNoticeRoom(picture);
    // Multiples of 240 divide evenly here: scale 2 gives 480 * 4 / 3 = 640, and the picture fills
    // the width from the top left corner.
    EXPECT_EQ(LayOut(picture * 4 / 3, height, false, false, NoticeRoom(height)).picture,
              (Box{0, 0, picture * 4 / 3, picture}))
        << picture;
  }
}

TEST(FitNotice, AHeightGivenMakesTheGlyphsSmallerUntilTheyFit) {
  const std::string notice = "line one\nline two\nline three\nline four";
  const NoticeLines free = FitNotice(notice, 1920, 1200);
  EXPECT_EQ(free.scale, 3);
  // One pixel less than scale 3 needs is enough to force a smaller scale.
  const NoticeLines fitted = FitNotice(notice, 1920, 1200, free.Height() - 1);
  EXPECT_LT(fitted.scale, 3);
  EXPECT_LE(fitted.Height(), free.Height() - 1);
  // These lines are short enough to stay unbroken at either scale, so only the glyph size changes.
  EXPECT_EQ(fitted.lines, free.lines);
  // Four rows of 8-pixel glyphs cannot fit in 5 pixels, so at scale 1 the result may be taller
  // than the height given.
  EXPECT_EQ(FitNotice(notice, 1920, 1200, 5).scale, 1) << "never below one pixel a glyph pixel";
}

}  // namespace
}  // namespace ragy
