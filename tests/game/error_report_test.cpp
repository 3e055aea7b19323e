/*
 * Checks the error report from its layout on the screen to the status of a whole run. The first
 * tests call the report directly on a scripted machine, where one scripted key ends its wait, and
 * then read the cells back. The others start from a failure: a bad directory change inside a step,
 * and a keyboard without the enhanced keys in a full run.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_front_end.h"
#include "platform/host/control.h"
#include "platform/shared/script.h"
#include "shell/start_program.h"
#include "support/screen_text.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

TEST(ErrorReport, EndsTheLineWritesTheTextAndWaitsForAnyKeyF10Included) {
  Scripted sc("key f10\n");
  Platform& io = sc.io();
  // F10 is watched here, yet it must still end the wait like any other key.
  io.Watch().SetWatching(WatchedKey::kF10, true);
  io.EnterGraphicsMode();
  io.SetColours(1, 3);
  io.Locate(20, 5);
  io.Print("abc");
  io.ShowErrorReport("Path not found");
  const GraphicsScreen& g = sc.video().graphics;
  EXPECT_EQ(TextAt(g, 20, 5, 3), "abc");
  EXPECT_EQ(TextAt(g, 21, 1, 15), "Path not found ");
  EXPECT_EQ(TextAt(g, 22, 1, 32), "Hit any key to return to system ");
  EXPECT_EQ(g.CursorRow(), 22);
  // The second line has 31 characters from column 1, so the cursor rests on column 32.
  EXPECT_EQ(g.CursorColumn(), 32);  // the line is not ended
  EXPECT_EQ(g.Foreground(), 1);
}

TEST(ErrorReport, ScrollsAtTheBottomOfTheScreen) {
  Scripted sc("key x\n");
  Platform& io = sc.io();
  io.EnterGraphicsMode();
  io.Locate(25, 1);
  io.Print("bottom");
  io.ShowErrorReport("Disk full");
  const GraphicsScreen& g = sc.video().graphics;
  // Ending the line on row 25 scrolls once and ending the error's line scrolls again, so "bottom"
  // rises from 25 to 23.
  EXPECT_EQ(TextAt(g, 23, 1, 6), "bottom");
  EXPECT_EQ(TextAt(g, 24, 1, 9), "Disk full");
  EXPECT_EQ(TextAt(g, 25, 1, 31), "Hit any key to return to system");
}

// The start-up loop turns such an error into the report and status 1.
TEST(ErrorReport, ADriveFailureReachesTheGameAsAPlatformError) {
  Scripted sc("key x\n");
  Program p{sc.io(), State{}};
  sc.io().EnterGraphicsMode();
  EXPECT_EQ(RunStep(p, [](Program& q) { q.io.ChangeDirectory("\\nowhere"); }), "error Path not found");
}

}  // namespace
}  // namespace ragy::test

namespace ragy::test {
namespace {

class OldKeyboard : public HeadlessFrontEnd {
 public:
  using HeadlessFrontEnd::HeadlessFrontEnd;
  bool HasEnhancedKeyboard() const override { return false; }
};

TEST(ErrorReport, WithoutAnEnhancedKeyboardTheRunStopsBeforeTheInstructions) {
  std::string error;
  TempDir dir;
  OldKeyboard frontEnd(*ParseScript("key f12\n", "s", error), dir.Path());
  Drive drive(dir.Path(), {});
  Platform io(frontEnd, drive);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(io), 1);  // F12 is an ordinary key in the report's wait
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ragyinta: Illegal function call\n");
  const TextScreen& t = io.Screen().text;
  // The first letters of the report's two lines, "Illegal function call" and "Hit any key".
  EXPECT_EQ(t.At(2, 1), 'I');
  EXPECT_EQ(t.At(3, 1), 'H');
  EXPECT_EQ(t.At(5, 8), ' ');  // no instructions were written
}

}  // namespace
}  // namespace ragy::test
