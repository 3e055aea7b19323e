#include "platform/platform.h"

namespace ragy {

// The line editor. Placeholder until the name entry is built: echoes and accepts the raw line.
std::string Platform::InputLine(std::string_view prompt) {
  video_.Surface().Write(prompt);
  video_.Surface().Write("? ");
  Changed();
  std::string line;
  for (;;) {
    const std::string key = PollKey();
    if (key == "\r") break;
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 0x20) {
      line += key;
      video_.Surface().Write(key);
      Changed();
    }
  }
  video_.Surface().EndLine();
  Changed();
  CheckPoint();
  return line;
}

}  // namespace ragy
