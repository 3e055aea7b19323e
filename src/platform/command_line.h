#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ragy {

// The command line configures only the platform around the game.
struct Options {
  bool headless = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> record;
  std::filesystem::path drive;
  std::vector<std::string> startDir{"basic"};
  std::filesystem::path snapshots = ".";
  bool help = false;
  bool version = false;
  // The window's own.
  bool squarePixels = false;
  bool fullscreen = false;
  int scale = 0;  // 0: fit the screen
  double replaySpeed = 1.0;
};

// Parses argv; std::nullopt with `error` set for an unknown or malformed option.
// `environment` looks up XDG_DATA_HOME and HOME for the default drive.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                        const char* (*environment)(const char*) = nullptr);
std::string UsageText();

}  // namespace ragy
