/*
 * Types at most one key per step, fetching the script's next key line only once the last is typed
 * out.
 */
#include "platform/shared/replay.h"

namespace ragy {

Replay::Replay(const Script& script, std::filesystem::path snapshotDir, Clock::duration keyInterval)
    : player_(script, std::move(snapshotDir)), interval_(keyInterval) {}

bool Replay::Step(Clock::time_point now, const Video& video, const TypeKey& type) {
  if (over_) return false;
  if (!started_) {
    started_ = true;
    due_ = now + interval_;  // the first screen is seen before the first key
  }
  if (!keysLine_ || nextKey_ == keysLine_->keys.size()) {
    keysLine_ = player_.NextKeys(video);
    nextKey_ = 0;
    if (!keysLine_) {
      over_ = true;
      return false;
    }
  }
  if (now < due_) return false;
  type(keysLine_->keys[nextKey_++]);
  // Counted from now, not the old due time, so late polls cause no burst of keys.
  due_ = now + interval_;
  return true;
}

}  // namespace ragy
