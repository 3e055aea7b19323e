/*
 * Types a script's keys into the keyboard, one script line per Pump, and ends the run by exception
 * when none is left.
 */
#include "platform/headless/headless_front_end.h"

#include "platform/host/control.h"
#include "platform/host/error_line.h"

namespace ragy {

// script_ is declared before player_, so it is already filled when the player is built from it.
HeadlessFrontEnd::HeadlessFrontEnd(Script script, std::filesystem::path snapshotDir)
    : script_(std::move(script)), player_(script_, std::move(snapshotDir)) {}

void HeadlessFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  const ScriptLine* line = player_.NextKeys(video);
  if (!line) throw EndRequest{3};  // the script ran out while the program waited for a key
  for (const std::string& key : line->keys) keyboard.Type(key);
}

bool HeadlessFrontEnd::WaitOutside(Keyboard&, const Video&, const std::string&) {
  if (!toldOfWait_) WriteErrorLine("waiting for another game to finish writing the table of best results");
  // Stays set for this object's life, so later waits print nothing.
  toldOfWait_ = true;
  return false;
}

}  // namespace ragy
