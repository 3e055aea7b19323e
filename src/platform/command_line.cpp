/*
 * Turns a list of arguments into an Options value, or into an error text when one is unknown or
 * malformed. A single pass reads the options from left to right, so a repeated one keeps its last
 * value. Rules that join several options are checked after the pass, and the default drive is
 * worked out last, only when none was given. Nothing here opens or creates a file.
 */
#include "platform/command_line.h"

#include <charconv>
#include <cstdlib>

#include "platform/drive.h"

namespace ragy {
namespace {

std::filesystem::path DefaultDrive(const char* (*env)(const char*)) {
  const char* data = env("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored like an unset or empty one, and HOME decides instead.
  if (data && *data && std::filesystem::path(data).is_absolute())
    return std::filesystem::path(data) / "ragyinta";
  const char* home = env("HOME");
  // With HOME unset or empty the path starts at ".", so the drive then depends on the host's
  // working directory.
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "ragyinta";
}

// std::getenv returns char*, so this wrapper gives it the signature that the lookup pointer needs.
const char* RealEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

std::string UsageText() {
  return "usage: ragyinta [options]\n"
         "  --headless            no window: keys and the clock come from --script\n"
         "  --script FILE         play the keys and clock readings of FILE\n"
         "  --record FILE         (window) write every key and clock reading to FILE\n"
         "  --drive DIR           the directory that stands for the game's drive\n"
         "                        (default $XDG_DATA_HOME/ragyinta or ~/.local/share/ragyinta)\n"
         "  --start-dir PATH      the current directory at start, as a drive path (default \\basic)\n"
         "  --snapshots DIR       where snapshot lines of a script write (default .)\n"
         "  --scale N             (window) start at N times 320x240\n"
         "  --fullscreen          (window) start in desktop fullscreen\n"
         "  --square-pixels       (window) show pixels 1:1 instead of the old monitor's 1:1.2\n"
         "  --replay-speed X      (window) keys of --script at X times the normal pace\n"
         "  --help, --version     print and exit\n";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                        const char* (*environment)(const char*)) {
  Options o;
  bool driveGiven = false;
  const auto fail = [&](std::string what) {
    error = std::move(what);
    return std::nullopt;
  };
  // Parsing starts at index 0, so the caller must leave the program's own name out of args.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Only the first "=" splits: "--drive=/a=b" gives the name "--drive" and the value "/a=b".
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      // Moves the loop's own index, so the value is not read again as an option. The next argument
      // is taken whatever it looks like: "--script --headless" names a file "--headless".
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    const bool takesValue = name == "--script" || name == "--record" || name == "--drive" ||
                            name == "--start-dir" || name == "--snapshots" || name == "--scale" ||
                            name == "--replay-speed";
    if (!takesValue && inlineValue) return fail("option " + name + " takes no value");
    if (name == "--headless") {
      o.headless = true;
    } else if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--square-pixels") {
      o.squarePixels = true;
    } else if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (takesValue) {
      const auto v = value();
      if (!v || v->empty()) return fail("option " + name + " needs a value");
      if (name == "--script") {
        o.script = *v;
      } else if (name == "--record") {
        o.record = *v;
      } else if (name == "--drive") {
        o.drive = *v, driveGiven = true;
      } else if (name == "--snapshots") {
        o.snapshots = *v;
      } else if (name == "--start-dir") {
        const auto folders = Drive::ParseStartDir(*v);
        if (!folders) return fail("--start-dir " + *v + " lies above the drive's root");
        o.startDir = *folders;
      } else if (name == "--scale") {
        int n = 0;
        const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
        // from_chars stops at the first character that does not fit, so the end check refuses "2x"
        // and "1.5", where it reads 2 and 1.
        if (ec != std::errc{} || end != v->data() + v->size() || n < 1 || n > 16) {
          return fail("--scale takes a whole number from 1 to 16");
        }
        o.scale = n;
      } else {
        char* end = nullptr;
        const double x = std::strtod(v->c_str(), &end);
        // Written as !(x > 0) so that NaN is refused too; the upper limit keeps out infinity.
        if (end != v->c_str() + v->size() || !(x > 0) || x > 1000) {
          return fail("--replay-speed takes a number above 0");
        }
        o.replaySpeed = x;
      }
    } else {
      return fail("unknown option " + args[i]);
    }
  }
  // Checked after the loop so that --headless and --script may come in either order.
  if (o.headless && !o.script) return fail("--headless needs --script FILE");
  if (o.headless && o.record) return fail("--record needs a window, not --headless");
  if (!driveGiven) o.drive = DefaultDrive(environment ? environment : &RealEnvironment);
  return o;
}

}  // namespace ragy
