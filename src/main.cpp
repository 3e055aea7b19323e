#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "platform/headless/headless_front_end.h"
#include "platform/host/control.h"
#include "platform/host/drive.h"
#include "platform/host/journal_store.h"
#include "platform/host/standard_streams.h"
#include "platform/machine/platform.h"
#include "platform/shared/command_line.h"
#include "platform/shared/journal.h"
#include "platform/shared/script_file.h"
#include "scores/first_table.h"
#include "screen/lamp_icon.h"
#include "shell/start_program.h"
#include "version.h"
#if defined(RAGY_HAVE_WINDOW) || defined(RAGY_HAVE_TERMINAL)
#include "platform/shared/recording_place.h"
#include "platform/shared/run_recording.h"
#endif
#ifdef RAGY_HAVE_WINDOW
#include "platform/window/window_front_end.h"
#endif
#ifdef RAGY_HAVE_TERMINAL
#include "platform/terminal/terminal_front_end.h"
#endif

namespace {

bool ReadScript(const std::filesystem::path& path, ragy::Script& script, std::string& error) {
  auto source = ragy::ScriptFile::Open(path, error);
  if (!source) return false;
  script.file = source->File();
  script.source = std::move(source);
  return true;
}

// Makes the drive ready: a bad --drive or --start-dir is a bad command line (status 2), a
// drive that cannot be made, or a default one that is no folder, fails with status 1; 0 when
// the game can start. A default drive is named as the drive folder, not as an option the
// player never gave.
int PrepareDrive(ragy::Drive& drive, const ragy::DriveSeed& seed, bool defaultDrive) {
  const std::string root = (defaultDrive ? "the drive folder " : "--drive ") + drive.RootPath().string();
  std::string problem;
  if (!drive.RootUsable(problem)) {
    std::cerr << "ragyinta: " << root << ": " << problem << "\n";
    return defaultDrive ? 1 : 2;
  }
  // A set-up waits for the drive's lock while another run holds it: said once, then waited for.
  bool told = false;
  const auto waiting = [&] {
    if (!told) std::cerr << "ragyinta: waiting for another game to finish writing on " << root << "\n";
    told = true;
    return false;
  };
  std::error_code ec;
  const bool existed = std::filesystem::exists(drive.RootPath(), ec);
  try {
    drive.CreateIfMissing(seed, waiting);
  } catch (const ragy::PlatformError& e) {
    // A folder that could not be made is named as such, with the system's reason.
    const bool made = std::filesystem::exists(drive.RootPath(), ec);
    std::cerr << "ragyinta: " << root << ": "
              << (!existed && !made && e.cause != 0 ? "cannot be made: " + std::string(std::strerror(e.cause))
                                                    : e.text)
              << "\n";
    return 1;
  }
  if (!drive.StartDirUsable(seed, problem)) {
    std::cerr << "ragyinta: --start-dir " << problem << "\n";
    return 2;
  }
  return 0;
}

#ifdef RAGY_HAVE_WINDOW
// What is wrong with the content of the seed's file, when it is there and cannot be read as
// it stands; std::nullopt when it can, or when what stands in the way is not its content.
std::optional<std::string> UnreadableTable(const ragy::Drive& drive, const ragy::DriveSeed& seed) {
  if (!seed.readable) return std::nullopt;
  ragy::Drive table(drive.RootPath(), {seed.folder});
  std::optional<std::string> why;
  try {
    table.ReadFile(seed.file, [&](ragy::ByteSource& file) { why = seed.readable(file); });
  } catch (const ragy::PlatformError&) {
    return std::nullopt;
  }
  return why;
}

#endif

// The program on a front end that was built for this run; the exit status. With `journal`,
// the game under way is kept in the drive's journal (and a journal found is offered), the
// replayed part of a continued game going into `recording` too.
int RunOn(ragy::FrontEnd& frontEnd, ragy::Drive& drive, bool journal = false,
          ragy::Recorder* recording = nullptr) {
  if (!journal) {
    ragy::Platform platform(frontEnd, drive);
    return ragy::RunProgram(platform);
  }
  ragy::DriveJournal store(drive);
  ragy::JournalFrontEnd kept(frontEnd, store, recording);
  ragy::Platform platform(kept, drive);
  return ragy::RunProgram(platform);
}

#if defined(RAGY_HAVE_WINDOW) || defined(RAGY_HAVE_TERMINAL)
// A game played live keeps its journal; a replay of a script only when asked.
bool LiveJournal(const ragy::Options& options) { return options.journal || !options.script; }
#endif

#ifdef RAGY_HAVE_TERMINAL
// Whether a window can be asked for at all: a display is named.
bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name); value && *value) return true;
  }
  return false;
}

// `notice`: one to show from the start, or empty.
int RunInTerminal(const ragy::Options& options, const ragy::Script* replay, ragy::Drive& drive,
                  const std::string& notice, std::unique_ptr<ragy::RunRecording> recording = nullptr) {
  int status = 0;
  const auto terminal = ragy::TerminalRun::Open(options, replay, status, std::move(recording));
  if (!terminal) return status;
  if (!notice.empty()) terminal->frontEnd().ShowNotice(notice);
  return terminal->Finish(RunOn(terminal->frontEnd(), drive, LiveJournal(options), terminal->recorder()));
}
#endif

// `closed`: which of the standard streams were closed when the program started.
int Run(int argc, char** argv, const bool (&closed)[3]) {
  const bool stdoutClosed = closed[STDOUT_FILENO];
  std::string error;
  const auto options = ragy::ParseCommandLine({argv + 1, argv + argc}, error);
  if (!options) {
    std::cerr << "ragyinta: " << error << "\n" << ragy::UsageText();
    return 2;
  }
  if (options->help || options->version) {
    // The text is what was asked for: one that cannot be written is a failure, as with the
    // standard tools.
    const std::string text =
        options->help ? ragy::UsageText() : "ragyinta " + std::string(ragy::kProgramVersion) + "\n";
    if (stdoutClosed) error = std::strerror(EBADF);
    if (stdoutClosed || !ragy::WriteAll(STDOUT_FILENO, text, error)) {
      std::cerr << "ragyinta: write error: " << error << "\n";
      return 1;
    }
    return 0;
  }
  ragy::Script script;
  if (options->script && !ReadScript(*options->script, script, error)) {
    std::cerr << "ragyinta: " << error << "\n";
    return 2;
  }
  if (options->drive.empty()) {
    std::cerr << "ragyinta: no folder for the game's drive: HOME is not set and the password database "
                 "names no home folder for this user; give one with --drive DIR\n";
    return 1;
  }
  ragy::Drive drive(options->drive, options->startDir);
  const ragy::DriveSeed seed = ragy::ScoreDriveSeed();
  if (const int status = PrepareDrive(drive, seed, options->defaultDrive); status != 0) return status;
#if defined(RAGY_HAVE_WINDOW) || defined(RAGY_HAVE_TERMINAL)
  // The drive's files are the game's: a recording written there could replace its table. It is
  // judged once the drive is set up, so that a link into a folder made just now counts.
  if (options->record && !ragy::RecordingOutsideDrive(*options->record, options->drive, error)) {
    std::cerr << "ragyinta: " << error << "\n";
    return 2;
  }
  // A standard stream closed at start is /dev/null from then on: a recording sent there would
  // be lost while the run said it was kept.
  if (options->record) {
    if (const auto fd = ragy::OwnDescriptor(*options->record); fd && *fd >= 0 && *fd <= 2 && closed[*fd]) {
      std::cerr << "ragyinta: --record " << options->record->string() << ": "
                << (*fd == 0   ? "standard input"
                    : *fd == 1 ? "standard output"
                               : "standard error")
                << " was closed when the game started\n";
      return 2;
    }
  }
#endif
  if (options->headless) {
    ragy::HeadlessFrontEnd frontEnd(std::move(script), options->snapshots);
    return RunOn(frontEnd, drive, options->journal);
  }
#if defined(RAGY_HAVE_WINDOW) || defined(RAGY_HAVE_TERMINAL)
  // A player is told at once when the game's result will have nowhere to go; the game itself
  // still reports it, as always, when it gets there.
  std::string problem;
  const bool kept = drive.ResultCanBeKept(seed, problem);
  const std::string resultNotice = kept ? "" : ragy::ResultNoticeInBoth(problem);
  const ragy::Script* replay = options->script ? &script : nullptr;
#endif
#ifdef RAGY_HAVE_TERMINAL
  // A terminal asked for, or the one the game was started in when there is no display.
  if (options->terminal || (!DisplayNamed() && ragy::TerminalRun::Available())) {
    if (!kept) std::cerr << "ragyinta: " << ragy::ResultNotice(problem) << "\n";
    return RunInTerminal(*options, replay, drive, resultNotice);
  }
#endif
#ifdef RAGY_HAVE_WINDOW
  // In a window a table that cannot be read is named by its path on this system, with a way out.
  std::optional<ragy::TableOffer> offer;
  if (!kept) {
    if (const auto why = UnreadableTable(drive, seed)) {
      std::error_code ec;
      const auto table = drive.RootPath() / seed.folder / seed.file;
      const auto absolute = std::filesystem::absolute(table, ec);
      offer = ragy::TableOffer{ec ? table : absolute, *why,
                               [&drive, &seed](std::filesystem::path& aside, std::string& error,
                                               const std::function<bool()>& whileLocked) {
                                 return drive.SetAsideTable(seed, aside, error, whileLocked);
                               }};
      std::cerr << "ragyinta: " << offer->ErrorLine() << "\n";
    } else {
      std::cerr << "ragyinta: " << ragy::ResultNotice(problem) << "\n";
    }
  }
  int status = 0;
  // A window that cannot open hands its recording on, so that a pipe's reader is not left
  // with a recording closed before the game began.
  std::unique_ptr<ragy::RunRecording> recording;
  const auto window = ragy::WindowRun::Open(*options, replay, ragy::LampIcon(64), status, &recording);
#ifdef RAGY_HAVE_TERMINAL
  if (!window && ragy::TerminalRun::Available())
    return RunInTerminal(*options, replay, drive, resultNotice, std::move(recording));
#endif
  if (!window) {
    if (recording) recording->Abandon();  // no run: an old recording stays as it was
    return status;
  }
  if (offer) {
    window->frontEnd().Offer(std::move(*offer));
  } else if (!kept) {
    window->frontEnd().ShowNotice(ragy::ResultNoticeInBoth(problem));
  }
  return window->Finish(RunOn(window->frontEnd(), drive, LiveJournal(*options), window->recorder()));
#else
  std::cerr << "ragyinta: this build has no window; use --headless --script FILE\n";
  return 2;
#endif
}

}  // namespace

// Every failure that the program does not report in its own words (memory running out, above
// all) still ends it with one line and status 1, never with an abort.
int main(int argc, char** argv) {
  std::string error;
  bool closed[3] = {};
  if (!ragy::FillClosedStandardStreams(closed, error)) {
    // Standard error may be one of the closed ones: what can be said is said there all the same.
    const std::string line = "ragyinta: " + error + "\n";
    ragy::WriteAll(STDERR_FILENO, line, error);
    return 1;
  }
  ragy::IgnoreWriteSignals();
  try {
    return Run(argc, argv, closed);
  } catch (const std::bad_alloc&) {
    std::cerr << "ragyinta: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "ragyinta: unexpected failure: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "ragyinta: unexpected failure\n";
  }
  return 1;
}
