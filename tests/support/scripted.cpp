/*
 * Sets up what a test needs to run the program from a script: a temporary folder, a drive in it
 * and a front end that types the script's keys. The two helpers at the end turn the way a step
 * ended, exceptions included, into text that a test can compare.
 */
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/host/control.h"
#include "platform/shared/script.h"
#include "scores/first_table.h"
#include "shell/start_program.h"

namespace ragy::test {

TempDir::TempDir() {
  std::random_device rd;
  path_ =
      std::filesystem::temp_directory_path() / ("ragy-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code these calls report failure without throwing, which a destructor must not
  // do. Removal needs the owner's rights on the folder, which a test may have taken away.
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  std::filesystem::remove_all(path_, ec);
}

Scripted::Scripted(const std::string& script, std::vector<std::string> startDir) {
  std::string error;
  auto parsed = ParseScript(script, "test-script", error);
  EXPECT_TRUE(parsed) << error;
  // EXPECT_TRUE does not leave the constructor, so an empty script stands in to keep *parsed valid
  // below.
  if (!parsed) parsed = Script{};
  drive_ = std::make_unique<Drive>(dir_.Path() / "drive", std::move(startDir));
  frontEnd_ = std::make_unique<HeadlessFrontEnd>(std::move(*parsed), SnapshotDir());
  platform_ = std::make_unique<Platform>(*frontEnd_, *drive_);
}

int Scripted::Run() {
  drive_->CreateIfMissing(ScoreDriveSeed());
  return RunProgram(*platform_);
}

std::string Outcome(const std::function<void()>& step) {
  try {
    step();
    return "ok";
  } catch (const PlatformError& e) {
    return "error " + e.text;
  }
}

std::string RunStep(Program& p, void (*step)(Program&)) {
  try {
    step(p);
    return "returned";
  } catch (const RestartRequest&) {
    return "restart";
  } catch (const EndRequest& e) {
    return "end " + std::to_string(e.status);
  } catch (const PlatformError& e) {
    return "error " + e.text;
  }
}

}  // namespace ragy::test
