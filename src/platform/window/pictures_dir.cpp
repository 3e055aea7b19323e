/*
 * Picks the folder for screenshots and a file name in it that is still free. PicturesDir tries the
 * user-dirs file, the environment and the home folder in turn, and passes over any candidate that
 * is not an existing folder. Settings from the file and from the environment go through the same
 * expansion of $HOME, so both accept the same forms.
 */
#include "platform/window/pictures_dir.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

namespace ragy {
namespace {

constexpr std::size_t kLongestUserDirs = 64 * 1024;  // a real file is a few hundred bytes

// A relative path is refused, since it would depend on the working folder; the error_code overload
// makes a failed lookup count as no folder instead of throwing.
bool IsFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && p.is_absolute() && std::filesystem::is_directory(p, ec);
}

// "$HOME/x" or "/x", the quotes already removed; a value of another form is not taken.
std::optional<std::filesystem::path> Expanded(std::string value, const std::filesystem::path& home) {
  // The name must end right after "$HOME" or go on with a slash, so "$HOMEX/a" is not taken.
  if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
    if (home.empty()) return std::nullopt;
    if (value.size() <= 6) return home;
    // The slash is dropped with the prefix: joining home to "/Pictures" would discard home and
    // give "/Pictures".
    return home / std::filesystem::path(value.substr(6));
  }
  if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> PicturesDirSetting(const std::string& userDirs,
                                                        const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  std::istringstream lines(userDirs);
  const std::string key = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    // The key must be the first thing after the indent, so a line commented out with "#" does not
    // match.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() < 2 || value.front() != '"') continue;
    const std::size_t close = value.find('"', 1);
    if (close == std::string::npos) continue;
    // A later line replaces an earlier one only if its value expands; an unusable one leaves the
    // earlier path standing.
    if (auto path = Expanded(value.substr(1, close - 1), home)) found = path;
  }
  return found;
}

std::filesystem::path PicturesDir(const std::filesystem::path& fallback,
                                  const std::function<const char*(const char*)>& environment) {
  const auto env = [&](const char* name) -> std::string {
    const char* v = environment(name);
    return v ? v : "";
  };
  const std::filesystem::path home = env("HOME");
  std::filesystem::path config = env("XDG_CONFIG_HOME");
  // A relative or unset XDG_CONFIG_HOME gives way to ~/.config; without an absolute home the file
  // is not looked for.
  if (!config.is_absolute()) config = home.is_absolute() ? home / ".config" : std::filesystem::path();
  if (!config.empty()) {
    std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
    std::string text(kLongestUserDirs, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Only the bytes really read are kept; a file that did not open leaves the text empty, and so
    // no setting.
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (auto setting = PicturesDirSetting(text, home); setting && IsFolder(*setting)) return *setting;
  }
  if (const auto fromEnv = Expanded(env("XDG_PICTURES_DIR"), home); fromEnv && IsFolder(*fromEnv))
    return *fromEnv;
  if (home.is_absolute() && IsFolder(home / "Pictures")) return home / "Pictures";
  return std::filesystem::absolute(fallback);
}

std::filesystem::path FreeScreenshotName(const std::filesystem::path& dir,
                                         const std::vector<std::string>& suffixes) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "ragyinta-%Y%m%d-%H%M%S", &local);
  // A second shot in the same second gets "-2", the next "-3". One existing suffix is enough to
  // reject a name. Nothing is created here, so a caller must write its file before asking again.
  for (int n = 1;; ++n) {
    std::string name = stamp;
    if (n > 1) name += "-" + std::to_string(n);
    const bool taken = std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
      std::error_code ec;
      return std::filesystem::exists(dir / (name + suffix), ec);
    });
    if (!taken) return dir / name;
  }
}

}  // namespace ragy
