/*
 * Plays a script one call of Step at a time: a call types at most one key, spaced by the interval,
 * and carries out clock and snapshot lines as it meets them, without waiting. TimeOfDay hands out
 * the readings of the latest clock line.
 */
#include "platform/window/replay.h"

#include <iostream>

#include "platform/control.h"
#include "platform/headless/snapshot.h"

namespace ragy {

Replay::Replay(const Script& script, std::filesystem::path snapshotDir, Clock::duration keyInterval)
    : script_(script), snapshotDir_(std::move(snapshotDir)), interval_(keyInterval) {}

bool Replay::Step(Clock::time_point now, const Video& video, const TypeKey& type) {
  if (over_) return false;
  if (!started_) {
    started_ = true;
    due_ = now + interval_;  // the first screen is seen before the first key
  }
  for (;;) {
    // A line's keys run out before the next line is read, so a snapshot after them is taken in a
    // later call, from the video passed then.
    if (keysLine_ && nextKey_ < keysLine_->keys.size()) {
      if (now < due_) return false;
      type(keysLine_->keys[nextKey_++]);
      due_ = now + interval_;
      return true;
    }
    if (next_ == script_.lines.size()) {
      over_ = true;
      return false;
    }
    const ScriptLine& line = script_.lines[next_++];
    switch (line.kind) {
      case ScriptLine::Kind::kKeys:
        keysLine_ = &line;
        nextKey_ = 0;
        break;
      case ScriptLine::Kind::kClock:
        readings_ = line.readings;
        reading_ = 0;
        break;
      case ScriptLine::Kind::kSnapshot: {
        std::string error;
        if (!WriteSnapshot(snapshotDir_, line.name, video, error)) {
          std::cerr << "ragyinta: " << script_.file << ":" << line.number << ": " << error << "\n";
          throw EndRequest{2};
        }
        break;
      }
    }
  }
}

std::int32_t Replay::TimeOfDay() {
  const std::int32_t now = readings_[reading_];
  // The last reading stays: 10 and 20 give 10, 20, 20 and so on.
  if (reading_ + 1 < readings_.size()) ++reading_;
  return now;
}

}  // namespace ragy
