#include "platform/headless/headless_front_end.h"

#include "platform/control.h"

namespace ragy {

HeadlessFrontEnd::HeadlessFrontEnd(Script script, std::filesystem::path snapshotDir)
    : script_(std::move(script)), player_(script_, std::move(snapshotDir)) {}

void HeadlessFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  const ScriptLine* line = player_.NextKeys(video);
  if (!line) throw EndRequest{3};  // the script ran out while the program waited for a key
  for (const std::string& key : line->keys) keyboard.Type(key);
}

}  // namespace ragy
