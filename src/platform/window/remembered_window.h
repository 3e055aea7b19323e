#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shared/shown_palette.h"

namespace ragy {

// How the window was when it was last closed: its size in window units while it was not
// fullscreen, whether it was, and its palette. The next window opens so, unless --scale,
// --fullscreen or --palette says otherwise.
struct RememberedWindow {
  int width = 0, height = 0;
  bool fullscreen = false;
  Palette palette = Palette::kEga;
  bool operator==(const RememberedWindow&) const = default;
};

// The file that keeps it: $XDG_STATE_HOME/ragyinta/window, or ~/.local/state/ragyinta/window
// (a relative XDG_STATE_HOME is ignored, as the desktop's base-directory rules say); empty
// when there is no home folder. `environment` looks up the variables, `passwordHome` gives
// the home folder when HOME names none.
std::filesystem::path RememberedWindowFile(const char* (*environment)(const char*),
                                           std::optional<std::filesystem::path> (*passwordHome)());

// The setting's text, and back; std::nullopt for a text that is not one (damaged, cut short,
// numbers out of range), which gives the window of a first start.
std::string RememberedWindowText(const RememberedWindow& window);
std::optional<RememberedWindow> ParseRememberedWindow(std::string_view text);

// What to keep at the end of a run whose window was opened as `opened` and is `now`, where
// `before` is what was kept before it: std::nullopt to keep nothing new. The player's own
// changes (a resize, Alt+Enter) are kept; a window opened by --scale or --fullscreen
// (`oneOff`) is that run's only, so what the player left unchanged stays as it was kept. The
// palette is the player's choice in every run, --palette's too, and always kept.
std::optional<RememberedWindow> WindowToKeep(const std::optional<RememberedWindow>& before,
                                             const RememberedWindow& opened, const RememberedWindow& now,
                                             bool oneOff);

// The setting in `file`; std::nullopt when there is none or it cannot be read whole (anything
// but a small regular file).
std::optional<RememberedWindow> ReadRememberedWindow(const std::filesystem::path& file);
// Removes the temporary files beside `file` that runs killed while they kept the window left
// (".window.tmp-..."), those that no live run holds.
void RemoveRememberedLeftovers(const std::filesystem::path& file);
// Writes it in one rename, so that a crash leaves the old setting or the new one; false with
// `error` set when it cannot be kept.
bool KeepRememberedWindow(const std::filesystem::path& file, const RememberedWindow& window,
                          std::string& error);

}  // namespace ragy
