/*
 * Plays a script up to the point where the caller must type. NextKeys draws lines from NextLine,
 * which takes them from memory or from the script's file, carries out clock and snapshot lines
 * itself and returns at a line with keys. The clock readings it stores are then handed out by
 * TimeOfDay.
 */
#include "platform/shared/script_player.h"

#include <iostream>

#include "platform/host/control.h"
#include "platform/shared/script_file.h"
#include "platform/shared/snapshot.h"

namespace ragy {

// The script is held by reference and must outlive the player.
ScriptPlayer::ScriptPlayer(const Script& script, std::filesystem::path snapshotDir)
    : script_(script), snapshotDir_(std::move(snapshotDir)) {}

const ScriptLine* ScriptPlayer::NextLine() {
  if (!script_.source) return next_ < script_.lines.size() ? &script_.lines[next_++] : nullptr;
  std::string error;
  switch (script_.source->Next(current_, error)) {
    case ScriptFile::Result::kLine:
      return &current_;
    case ScriptFile::Result::kEnd:
      return nullptr;
    case ScriptFile::Result::kBad:
      break;
  }
  std::cerr << "ragyinta: " << error << "\n";
  throw EndRequest{2};
}

const ScriptLine* ScriptPlayer::NextKeys(const Video& video) {
  while (const ScriptLine* next = NextLine()) {
    const ScriptLine& line = *next;
    switch (line.kind) {
      case ScriptLine::Kind::kKeys:
        if (!line.keys.empty()) return next;  // a line of only F10 or F12 counts as typing too
        break;
      case ScriptLine::Kind::kClock:
        // A new clock line replaces the old readings, even those not yet used.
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
  return nullptr;
}

// There is always a reading: the list starts as a single 0, and a parsed clock line has at least
// one time. Readings 10 and 20 give 10, 20, 20 and so on.
std::int32_t ScriptPlayer::TimeOfDay() {
  const std::int32_t now = readings_[reading_];
  if (reading_ + 1 < readings_.size()) ++reading_;
  return now;
}

}  // namespace ragy
