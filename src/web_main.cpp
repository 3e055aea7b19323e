// The web page's program: the game on the drive that the page keeps in the browser's storage.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host/control.h"
#include "platform/host/error_line.h"
#include "platform/host/page_drive.h"
#include "platform/host/page_journal.h"
#include "platform/machine/platform.h"
#include "platform/shared/command_line.h"
#include "platform/shared/journal.h"
#include "platform/web/browser_store.h"
#include "platform/web/page_contract.h"
#include "platform/web/web_front_end.h"
#include "scores/first_table.h"
#include "scores/score_file.h"
#include "scores/score_format.h"
#include "scores/table_fault.h"
#include "shell/start_program.h"

namespace {

// The drive's folder in the stored files, as web_drive.js keeps them.
std::string DriveRoot() {
  std::array<char, 256> root{};
  ragy_drive_root(root.data(), static_cast<int>(root.size()));
  return root.data();
}

void CopyError(std::string_view text, char* error, int errorSize) {
  if (errorSize <= 0) return;
  const auto n = std::min(text.size(), static_cast<std::size_t>(errorSize - 1));
  std::copy_n(text.data(), n, error);
  error[n] = '\0';
}

}  // namespace

extern "C" {

// Whether the game can read a score file (one given by the player, or the stored table): 1, or 0
// with three lines in `error`: the game's own error text, then why in plain words in English and
// in Hungarian. The page puts a file that passes on the drive itself: this call is made while
// the program sleeps in its wait for a key, so nothing reached from here may ever wait.
EMSCRIPTEN_KEEPALIVE int ragy_check_table(const char* bytes, int size, char* error, int errorSize) {
  const std::string_view data(bytes, static_cast<std::size_t>(std::max(size, 0)));
  const ragy::TableFault fault = ragy::FaultOfTable(data);
  if (fault.kind == ragy::TableFault::Kind::kNone) return 1;
  CopyError(std::string(ragy::kInputPastEnd) + "\n" + ragy::TableFaultWords(fault) + "\n" +
                ragy::TableFaultWordsInHungarian(fault),
            error, errorSize);
  return 0;
}

// The first table's bytes, as a new drive has them, cut to `size`: their count.
EMSCRIPTEN_KEEPALIVE int ragy_first_table(char* to, int size) {
  const std::string bytes = ragy::ScoreDriveSeed().bytes;
  CopyError(bytes, to, size);
  return static_cast<int>(bytes.size());
}

// The score file's path in the stored files, for the page's loading and saving of table files.
EMSCRIPTEN_KEEPALIVE void ragy_table_path(char* path, int pathSize) {
  CopyError(DriveRoot() + "/" + ragy::kScoreFolder + "/" + ragy::kScoreFileName, path, pathSize);
}

}  // extern "C"

int main() {
  // The drive is made there when it is missing, whole, by the drive's own code; the game starts
  // in the folder where the native program starts by default.
  ragy::BrowserStore store;
  ragy::PageDrive drive(store, DriveRoot(), ragy::Options{}.startDir);
  int status = 1;
  try {
    // The instructions need no drive: they are shown while the page's storage is still read.
    ragy::WebFrontEnd frontEnd([&drive](const std::function<bool()>& whileLocked) {
      drive.CreateIfMissing(ragy::ScoreDriveSeed(), whileLocked);
    });
    // The game under way is kept in the stored drive, by one tab of the page, so that a closed
    // or reloaded tab can continue it. Which one is known with the stored drive.
    ragy::PageJournal journal(store, DriveRoot(), [&frontEnd] {
      frontEnd.PrepareDrive();
      switch (ragy_journal_owner()) {
        case 1:
          return ragy::PageJournal::Owner::kThisTab;
        case 0:
          return ragy::PageJournal::Owner::kAnotherTab;
      }
      return ragy::PageJournal::Owner::kNone;
    });
    ragy::JournalFrontEnd kept(frontEnd, journal);
    ragy::Platform platform(kept, drive);
    status = ragy::RunProgram(platform);
  } catch (const ragy::PlatformError& e) {
    ragy::WriteErrorLine(e.text);
  }
  ragy_program_ended(status);
  return status;
}
