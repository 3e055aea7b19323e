#include "platform/shared/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/headless_front_end.h"
#include "platform/host/control.h"
#include "platform/machine/platform.h"
#include "support/scripted.h"

namespace ragy {
namespace {

TEST(Recorder, WritesTheReadingsAfterAKeyBeforeIt) {
  std::ostringstream out;
  Recorder r(out);
  r.Poll();  // nothing yet
  r.Key(" ");
  r.Reading(((10 * 60 + 2) * 60 + 3) * 100 + 4);
  r.Reading(((10 * 60 + 2) * 60 + 3) * 100 + 5);
  EXPECT_EQ(out.str(), "") << "a key is written once the program is done with it";
  r.Poll();
  r.Key(keys::kUp);
  r.Poll();
  r.Key("a");
  r.Key("\x93");
  r.Key(keys::kF12);
  r.Note("the end");
  EXPECT_EQ(out.str(),
            "clock 10:02:03.04 10:02:03.05\n"
            "key space\n"
            "key up\n"
            "key a ő f12\n"
            "# the end\n");
}

TEST(Recorder, AWriteThatFailsLosesTheRecordingAndSaysSoOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::ofstream full("/dev/full", std::ios::binary);
  ASSERT_TRUE(full);
  int told = 0;
  Recorder r(full, [&] { ++told; });
  EXPECT_FALSE(r.Lost());
  r.Key(" ");
  r.Poll();
  EXPECT_TRUE(r.Lost());
  r.Key("a");
  r.Poll();
  r.Note("more");
  r.Lose();
  EXPECT_EQ(told, 1);

  // A close that fails after every line was written loses it too.
  std::ostringstream out;
  int closeTold = 0;
  Recorder fine(out, [&] { ++closeTold; });
  fine.Key(" ");
  fine.Poll();
  EXPECT_FALSE(fine.Lost());
  fine.Lose();
  EXPECT_TRUE(fine.Lost());
  EXPECT_EQ(closeTold, 1);
}

// A live run as the window makes one: the keys of a batch arrive at one poll, the clock
// moves on at every reading, and everything goes through the recorder.
class LiveFrontEnd : public FrontEnd {
 public:
  LiveFrontEnd(std::vector<std::vector<std::string>> batches, Recorder& recorder)
      : batches_(std::move(batches)), recorder_(recorder) {}
  void Pump(Keyboard& keyboard, const Video&) override {
    recorder_.Poll();
    if (next_ == batches_.size()) throw EndRequest{0};
    for (const std::string& key : batches_[next_++]) {
      recorder_.Key(key);
      keyboard.Type(key);
    }
  }
  std::int32_t TimeOfDay() override {
    now_ += 1234;
    recorder_.Reading(now_);
    return now_;
  }

 private:
  std::vector<std::vector<std::string>> batches_;
  std::size_t next_ = 0;
  Recorder& recorder_;
  std::int32_t now_ = 3'000'000;
};

// Takes keys and reads the clock after each of them a number of times that depends on the
// key, the way the game reads it after some keys and not after others; logs all it got.
std::vector<std::string> Echo(FrontEnd& frontEnd, const std::filesystem::path& driveDir) {
  Drive drive(driveDir, {});
  Platform io(frontEnd, drive);
  std::vector<std::string> log;
  try {
    for (;;) {
      const std::string key = io.Inkey();
      if (key.empty()) continue;
      log.push_back("key " + NameOfKey(key));
      for (int i = 0; i < static_cast<unsigned char>(key.back()) % 3; ++i) {
        log.push_back("time " + std::to_string(io.Timer()));
      }
    }
  } catch (const EndRequest&) {
  }
  return log;
}

TEST(Recorder, ItsScriptReplaysTheKeysAndReadingsOfTheRun) {
  test::TempDir dir;
  std::ostringstream recorded;
  Recorder recorder(recorded);
  // Keys typed ahead together, keys with and without readings, extended keys.
  LiveFrontEnd live({{" "}, {"a", "b", "c"}, {keys::kRight}, {"\x93", keys::kF10}, {"\r"}, {"x"}}, recorder);
  const auto liveLog = Echo(live, dir.Path());
  recorder.Poll();
  ASSERT_GT(liveLog.size(), 10u);

  std::string error;
  auto script = ParseScript(recorded.str(), "recorded", error);
  ASSERT_TRUE(script) << error << "\n" << recorded.str();
  HeadlessFrontEnd replay(std::move(*script), dir.Path());
  EXPECT_EQ(Echo(replay, dir.Path()), liveLog) << recorded.str();
}

}  // namespace
}  // namespace ragy
