#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/machine/front_end.h"
#include "platform/shared/script.h"
#include "platform/shared/script_player.h"

namespace ragy {

// Plays a script: keys and clock readings come from its lines, read lazily whenever the
// program polls the keyboard and no key is waiting.
class HeadlessFrontEnd : public FrontEnd {
 public:
  HeadlessFrontEnd(Script script, std::filesystem::path snapshotDir);
  HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
  HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override { return player_.TimeOfDay(); }
  // Says once on standard error that the run waits, then blocks: a script has no window to
  // keep alive.
  bool WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) override;

 private:
  Script script_;
  ScriptPlayer player_;
  bool toldOfWait_ = false;
};

}  // namespace ragy
