#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/shared/shown_palette.h"

namespace ragy {

// The command line configures only the platform around the game.
struct Options {
  bool headless = false;
  bool terminal = false;  // play in the terminal, not in a window
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> record;
  // Keep the game under way in the drive's journal, to be continued after a close: always
  // in a window or a terminal of the player's own, only when asked with --headless or --script.
  bool journal = false;
  // Empty when no --drive was given and the default one has no home folder to lie in.
  std::filesystem::path drive;
  // No --drive was given: `drive` is the default one.
  bool defaultDrive = false;
  std::vector<std::string> startDir{"basic"};
  std::filesystem::path snapshots = ".";
  bool help = false;
  bool version = false;
  // The window's own.
  bool squarePixels = false;
  bool fullscreen = false;
  int scale = 0;  // 0: fit the screen
  // The colours the window and the terminal show; none given: the window's remembered one.
  std::optional<Palette> palette;
  double replaySpeed = 1.0;
};

// Parses argv; std::nullopt with `error` set for an unknown or malformed option.
// `environment` looks up XDG_DATA_HOME and HOME for the default drive, and `passwordHome` the
// home folder when HOME is unset or empty (none at all when `environment` is given without it);
// both are the real ones when `environment` is null.
std::optional<Options> ParseCommandLine(
    const std::vector<std::string>& args, std::string& error, const char* (*environment)(const char*) = nullptr,
    std::optional<std::filesystem::path> (*passwordHome)() = nullptr);
std::string UsageText();

}  // namespace ragy
