// The scripted front end: lines run lazily at the polls, clock readings and snapshots.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/control.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

int StatusOf(Platform& io) {
  try {
    io.Inkey();
  } catch (const EndRequest& e) {
    return e.status;
  }
  return -1;
}

TEST(HeadlessFrontEnd, ClockReadingsComeInTurnAndTheLastStays) {
  Scripted sc(
      "key a\n"
      "clock 00:00:01.00 00:00:02.50 12:34:56.78\n"
      "key b\n"
      "clock 23:59:59.99\n"
      "key c\n");
  EXPECT_EQ(sc.io().Timer(), 0.0f);  // before the first clock line
  EXPECT_EQ(sc.io().Inkey(), "a");
  EXPECT_EQ(sc.io().Timer(), 0.0f);  // the clock line is not reached yet
  EXPECT_EQ(sc.io().Inkey(), "b");
  EXPECT_EQ(sc.io().Timer(), 1.0f);
  EXPECT_EQ(sc.io().Timer(), 2.5f);
  EXPECT_EQ(sc.io().Timer(), 45296.78f);
  EXPECT_EQ(sc.io().Timer(), 45296.78f);
  EXPECT_EQ(sc.io().Inkey(), "c");
  EXPECT_EQ(sc.io().Timer(), 86399.99f);
  EXPECT_EQ(StatusOf(sc.io()), 3);
}

TEST(HeadlessFrontEnd, LinesRunOnlyWhenAPollFindsNoKey) {
  Scripted sc(
      "key a b\n"
      "snapshot first\n"
      "type c\n"
      "snapshot last\n");
  sc.io().EnterTextMode();
  sc.io().Print("one");
  EXPECT_EQ(sc.io().Inkey(), "a");
  sc.io().Print("two");
  EXPECT_EQ(sc.io().Inkey(), "b");  // typed ahead: no line runs
  EXPECT_FALSE(std::filesystem::exists(sc.SnapshotDir() / "first.txt"));
  sc.io().Print("three");
  EXPECT_EQ(sc.io().Inkey(), "c");
  std::ifstream first(sc.SnapshotDir() / "first.txt");
  std::string mode, cursor, screen, row1;
  std::getline(first, mode), std::getline(first, cursor), std::getline(first, screen),
      std::getline(first, row1);
  EXPECT_EQ(row1, "onetwothree" + std::string(69, ' '));
  EXPECT_FALSE(std::filesystem::exists(sc.SnapshotDir() / "last.txt"));
  // The script runs out: the last snapshot is written and the run ends with 3.
  EXPECT_EQ(StatusOf(sc.io()), 3);
  EXPECT_TRUE(std::filesystem::exists(sc.SnapshotDir() / "last.png"));
}

TEST(HeadlessFrontEnd, ALineOfOnlyAWatchedKeyCountsAsTyping) {
  Scripted sc("key f10\nkey a\n");
  int presses = 0;
  sc.io().Watch().Register(WatchedKey::kF10, [&] { ++presses; });
  sc.io().Watch().SetWatching(WatchedKey::kF10, true);
  EXPECT_EQ(sc.io().Inkey(), "");  // the handler ran at the check point; no ordinary key
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(sc.io().Inkey(), "a");
}

TEST(HeadlessFrontEnd, ASnapshotThatCannotBeWrittenEndsTheRunWithTwo) {
  Scripted sc("snapshot s\nkey a\n");
  std::filesystem::create_directories(sc.SnapshotDir().parent_path());
  std::ofstream(sc.SnapshotDir()) << "a file where the folder should be";
  testing::internal::CaptureStderr();
  EXPECT_EQ(StatusOf(sc.io()), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("test-script:1: cannot write"), std::string::npos) << err;
}

}  // namespace
}  // namespace ragy::test
