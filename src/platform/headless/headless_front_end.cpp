#include "platform/headless/headless_front_end.h"

#include <iostream>

#include "platform/control.h"
#include "platform/headless/snapshot.h"

namespace ragy {

HeadlessFrontEnd::HeadlessFrontEnd(Script script, std::filesystem::path snapshotDir)
    : script_(std::move(script)), snapshotDir_(std::move(snapshotDir)) {}

void HeadlessFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  while (next_ < script_.lines.size()) {
    const ScriptLine& line = script_.lines[next_++];
    switch (line.kind) {
      case ScriptLine::Kind::kKeys:
        for (const std::string& key : line.keys) keyboard.Type(key);
        if (!line.keys.empty()) return;  // a line of only F10 or F12 counts as typing too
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
  throw EndRequest{3};  // the script ran out while the program waited for a key
}

std::int32_t HeadlessFrontEnd::TimeOfDay() {
  const std::int32_t now = readings_[reading_];
  if (reading_ + 1 < readings_.size()) ++reading_;
  return now;
}

}  // namespace ragy
