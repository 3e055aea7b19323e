/*
 * Steps Replay through short scripts with times the test makes up, so nothing sleeps. Each Step
 * stands for one poll by the program: it types at most one key when the pace allows, and the lines
 * between keys run as they are reached. Snapshots are taken from the Video handed to Step, and
 * clock lines decide what TimeOfDay returns. A snapshot that cannot be written leaves Step as an
 * EndRequest.
 */
#include "platform/shared/replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/host/control.h"
#include "platform/shared/snapshot.h"
#include "support/scripted.h"

namespace ragy {
namespace {

using namespace std::chrono_literals;
using Clock = Replay::Clock;

Script Parse(const std::string& text) {
  std::string error;
  auto script = ParseScript(text, "test", error);
  EXPECT_TRUE(script) << error;
  return script.value_or(Script{});
}

TEST(Replay, TypesOneKeyAtATimeAtItsPaceAndRunsOtherLinesAsReached) {
  test::TempDir dir;
  const Script script = Parse(
      "clock 10:00:00.00\n"
      "key a b\n"
      "snapshot after-b\n"
      "clock 11:00:00.00 11:00:01.00\n"
      "key c\n");
  Replay replay(script, dir.Path(), 100ms);
  Video video;
  std::vector<std::string> typed;
  const auto type = [&](const std::string& key) { typed.push_back(key); };
  const Clock::time_point t0{};

  EXPECT_FALSE(replay.Step(t0, video, type)) << "the first screen stays a moment";
  EXPECT_EQ(replay.NextKeyDue(), t0 + 100ms);
  // 10:00:00.00 in hundredths of a second since midnight: 10 * 3600 * 100.
  EXPECT_EQ(replay.TimeOfDay(), 3'600'000);
  EXPECT_TRUE(replay.Step(t0 + 100ms, video, type));
  EXPECT_FALSE(replay.Step(t0 + 150ms, video, type));
  EXPECT_TRUE(replay.Step(t0 + 200ms, video, type));
  EXPECT_EQ(typed, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "after-b.txt")) << "not before the program polls after b";

  // The picture changes before the next Step, as when the program has handled b, so the snapshot
  // has to show B.
  video.text.Write("B");
  ++video.version;
  EXPECT_FALSE(replay.Step(t0 + 250ms, video, type));
  EXPECT_TRUE(replay.Step(t0 + 300ms, video, type));
  EXPECT_EQ(typed.back(), "c");
  std::ifstream snapshot(dir.Path() / "after-b.txt", std::ios::binary);
  std::stringstream text;
  text << snapshot.rdbuf();
  EXPECT_EQ(text.str(), SnapshotText(video));
  EXPECT_EQ(replay.TimeOfDay(), 3'960'000);
  EXPECT_EQ(replay.TimeOfDay(), 3'960'100);
  EXPECT_EQ(replay.TimeOfDay(), 3'960'100) << "the last reading stays";

  EXPECT_FALSE(replay.Over()) << "the readings after the last key still come from the script";
  // A Step after the last key ends the script without waiting out the pace: 1 ms is enough.
  EXPECT_FALSE(replay.Step(t0 + 301ms, video, type));
  EXPECT_TRUE(replay.Over());
}

TEST(Replay, ASnapshotThatCannotBeWrittenEndsTheRunWithStatus2) {
  test::TempDir dir;
  std::ofstream(dir.Path() / "file") << "x";
  const Script script = Parse("snapshot s\n");
  // The folder given is a regular file, so no snapshot can be made in it.
  Replay replay(script, dir.Path() / "file", 100ms);
  Video video;
  try {
    replay.Step(Clock::time_point{}, video, [](const std::string&) {});
    FAIL() << "no end";
  } catch (const EndRequest& end) {
    EXPECT_EQ(end.status, 2);
  }
}

}  // namespace
}  // namespace ragy
