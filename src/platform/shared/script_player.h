#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/machine/video.h"
#include "platform/shared/script.h"

namespace ragy {

// Runs a script's lines in order: clock lines set the readings to come, snapshot lines write
// the screen as it stands, and a key line is handed back to the caller, who types its keys.
class ScriptPlayer {
 public:
  ScriptPlayer(const Script& script, std::filesystem::path snapshotDir);

  // Runs lines up to the next key line that types something and gives it, valid until the next
  // call; nullptr once every line has run. A snapshot that cannot be written, or a bad line of
  // a script read as it is played, ends the run with status 2.
  const ScriptLine* NextKeys(const Video& video);
  // The next clock reading, in hundredths of a second since midnight; the last one stays.
  std::int32_t TimeOfDay();

 private:
  // The next line of the script, read from its file when it has one.
  const ScriptLine* NextLine();

  const Script& script_;
  ScriptLine current_;
  std::filesystem::path snapshotDir_;
  std::size_t next_ = 0;
  std::vector<std::int32_t> readings_{0};
  std::size_t reading_ = 0;
};

}  // namespace ragy
