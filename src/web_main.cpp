// The web page's program: the game on the drive that the page keeps in the browser's storage.
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/drive.h"
#include "platform/platform.h"
#include "platform/web/web_front_end.h"
#include "scores/first_table.h"
#include "scores/score_format.h"
#include "shell/start_program.h"

namespace {

// The drive, in the folder that the page keeps in the browser's storage (web_drive.js). The
// drive is made there when it is missing, whole, by the drive's own code.
constexpr const char* kDriveRoot = "/store/drive";

// clang-format off
EM_JS(void, ragy_program_ended, (int status), { Module['ragyProgramEnded'](status); });
// clang-format on

void CopyError(std::string_view text, char* error, int errorSize) {
  if (errorSize <= 0) return;
  const auto n = std::min(text.size(), static_cast<std::size_t>(errorSize - 1));
  std::copy_n(text.data(), n, error);
  error[n] = '\0';
}

}  // namespace

extern "C" {

// Whether the game can read a score file given by the player: 1, or 0 with the game's own error
// text in `error`. The page puts a file that passes on the drive itself, written beside the
// table and renamed over it: this call is made while the program sleeps in its wait for a key,
// so nothing reached from here may ever wait.
EMSCRIPTEN_KEEPALIVE int ragy_check_table(const char* bytes, int size, char* error, int errorSize) {
  const std::string_view data(bytes, static_cast<std::size_t>(std::max(size, 0)));
  if (ragy::ParseScoreFile(data)) return 1;
  CopyError("Input past end of file", error, errorSize);
  return 0;
}

}  // extern "C"

int main() {
  ragy::Drive drive(kDriveRoot, {"basic"});
  int status = 1;
  try {
    // The instructions need no drive: they are shown while the page's storage is still read.
    ragy::WebFrontEnd frontEnd([&drive] { drive.CreateIfMissing(ragy::ScoreDriveSeed()); });
    ragy::Platform platform(frontEnd, drive);
    status = ragy::RunProgram(platform);
  } catch (const ragy::PlatformError& e) {
    EM_ASM({ console.error('ragyinta: ' + UTF8ToString($0)); }, e.text.c_str());
  }
  ragy_program_ended(status);
  return status;
}
