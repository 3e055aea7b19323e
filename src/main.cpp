#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/command_line.h"
#include "platform/control.h"
#include "platform/drive.h"
#include "platform/headless/headless_front_end.h"
#include "platform/platform.h"
#include "shell/start_program.h"
#ifdef RAGY_HAVE_WINDOW
#include "platform/window/window_front_end.h"
#endif

namespace {

constexpr const char* kVersion = "ragyinta 1.0.0\n";

bool ReadScript(const std::filesystem::path& path, ragy::Script& script, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path)) {
    error = "--script " + path.string() + ": cannot read the script";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "--script " + path.string() + ": cannot read the script";
    return false;
  }
  auto parsed = ragy::ParseScript(text.str(), path.string(), error);
  if (!parsed) return false;
  script = std::move(*parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = ragy::ParseCommandLine({argv + 1, argv + argc}, error);
  if (!options) {
    std::cerr << "ragyinta: " << error << "\n" << ragy::UsageText();
    return 2;
  }
  if (options->help) {
    std::cout << ragy::UsageText();
    return 0;
  }
  if (options->version) {
    std::cout << kVersion;
    return 0;
  }
  ragy::Script script;
  if (options->script && !ReadScript(*options->script, script, error)) {
    std::cerr << "ragyinta: " << error << "\n";
    return 2;
  }
  ragy::Drive drive(options->drive, options->startDir);
  try {
    drive.CreateIfMissing();
  } catch (const ragy::PlatformError& e) {
    std::cerr << "ragyinta: " << options->drive.string() << ": " << e.text << "\n";
    return 1;
  }
  if (options->headless) {
    ragy::HeadlessFrontEnd frontEnd(std::move(script), options->snapshots);
    ragy::Platform platform(frontEnd, drive);
    return ragy::RunProgram(platform);
  }
#ifdef RAGY_HAVE_WINDOW
  return ragy::RunWindow(*options, options->script ? &script : nullptr, drive);
#else
  std::cerr << "ragyinta: this build has no window; use --headless --script FILE\n";
  return 2;
#endif
}
