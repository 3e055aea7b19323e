#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/headless/headless_front_end.h"
#include "platform/host/drive.h"
#include "platform/machine/platform.h"
#include "state/program.h"

namespace ragy::test {

// A temporary folder, removed again at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A platform driven by a script given as text, on a drive in a temporary folder.
class Scripted {
 public:
  // `script` in the script format; a malformed script fails the test.
  explicit Scripted(const std::string& script, std::vector<std::string> startDir = {"basic"});

  Platform& io() { return *platform_; }
  const Video& video() const { return platform_->Screen(); }
  std::filesystem::path DriveRoot() const { return dir_.Path() / "drive"; }
  std::filesystem::path SnapshotDir() const { return dir_.Path() / "snapshots"; }
  Drive& drive() { return *drive_; }
  // The whole program on this platform, as the command line runs it; the exit status.
  int Run();

 private:
  TempDir dir_;
  std::unique_ptr<Drive> drive_;
  std::unique_ptr<HeadlessFrontEnd> frontEnd_;
  std::unique_ptr<Platform> platform_;
};

// How a step on a drive ended: "ok", or "error" and the game's error text.
std::string Outcome(const std::function<void()>& step);

// Runs `step` on a fresh program on `io`; returns how it ended: "returned", "restart",
// "end N" or "error TEXT".
std::string RunStep(Program& p, void (*step)(Program&));

}  // namespace ragy::test
