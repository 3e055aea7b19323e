/*
 * Turns the argument list into Options and writes the help text, both from the one table kOptions.
 * Each row holds an option's names, the name of its value, its help and a function that stores the
 * value; ParseCommandLine finds the row, settles the value and calls that function, which answers
 * with an error or "". Rules that join several options are checked only after the last argument,
 * and the default drive is filled in after them. The first error ends the parse, and the options
 * gathered so far are dropped.
 */
#include "platform/shared/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/host/drive.h"
#include "platform/host/home_folder.h"

namespace ragy {
namespace {

// Empty when there is no home folder to put it in. A relative XDG_DATA_HOME is ignored, as the
// desktop's base-directory rules say.
std::filesystem::path DefaultDrive(const char* (*env)(const char*),
                                   std::optional<std::filesystem::path> (*passwordHome)()) {
  const char* data = env("XDG_DATA_HOME");
  // Null and empty both count as unset, and the null test must come first, since a path cannot be
  // built from a null pointer.
  if (data && *data && std::filesystem::path(data).is_absolute())
    return std::filesystem::path(data) / "ragyinta";
  const auto home = HomeFolder(env, passwordHome);
  return home ? *home / ".local" / "share" / "ragyinta" : std::filesystem::path();
}

// Stands in for std::getenv, whose own address the standard does not promise may be taken.
const char* RealEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

namespace {

// One option of the command line: its names, the name of its value ("" for a switch), the
// lines of its help, and what it does with the value. `apply` gives an error, or "" when done.
struct OptionSpec {
  std::string_view name;
  std::string_view alias;
  // Also decides the parsing: a row with "" here refuses a value, any other row demands one.
  std::string_view value;
  // Each '\n' starts a new line of the usage, indented to the help column.
  std::string_view help;
  // A plain function pointer, so the lambdas in the table can capture nothing; a switch is handed
  // an empty value.
  std::string (*apply)(Options&, const std::string& value);
};

constexpr int kHelpColumn = 24;

std::string WholeScale(Options& o, const std::string& v) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be the number: "2x" stops before the end and "99999999999" sets `ec`, so
  // both are refused, as are 0 and 17.
  if (ec != std::errc{} || end != v.data() + v.size() || n < 1 || n > 16) {
    return "--scale takes a whole number from 1 to 16";
  }
  o.scale = n;
  return "";
}

std::string ReplaySpeed(Options& o, const std::string& v) {
  char* end = nullptr;
  const double x = std::strtod(v.c_str(), &end);
  // Written as !(x > 0) so that NaN is refused too, as x <= 0 would let it pass; infinity falls to
  // the upper bound, while 1000 itself is still taken.
  if (end != v.c_str() + v.size() || !(x > 0) || x > 1000) return "--replay-speed takes a number above 0";
  o.replaySpeed = x;
  return "";
}

std::string ShownPalette(Options& o, const std::string& v) {
  o.palette = ParsePalette(v);
  // An unknown name leaves the palette empty, and that emptiness is the error.
  return o.palette ? "" : "--palette takes ega or contrast";
}

std::string StartDir(Options& o, const std::string& v) {
  const auto folders = Drive::ParseStartDir(v);
  if (!folders) return "--start-dir " + v + " lies above the drive's root";
  // Replaces the preset "basic" folder as a whole rather than going on from it.
  o.startDir = *folders;
  return "";
}

// The options, in the order the usage lists them.
const OptionSpec kOptions[] = {
    {"--headless", "", "", "no window: keys and the clock come from --script",
     [](Options& o, const std::string&) { return o.headless = true, std::string(); }},
    {"--terminal", "", "", "play in this terminal (80x25 at least), not in a window",
     [](Options& o, const std::string&) { return o.terminal = true, std::string(); }},
    {"--script", "", "FILE", "play the keys and clock readings of FILE",
     [](Options& o, const std::string& v) { return o.script = v, std::string(); }},
    {"--record", "", "FILE", "(window, terminal) write every key and clock reading to FILE",
     [](Options& o, const std::string& v) { return o.record = v, std::string(); }},
    {"--journal", "", "",
     "keep the unfinished game in the drive's journal, to be continued\n"
     "at the next start (a window or a terminal does so unless given --script)",
     [](Options& o, const std::string&) { return o.journal = true, std::string(); }},
    {"--drive", "", "DIR",
     "the directory that stands for the game's drive\n"
     "(default $XDG_DATA_HOME/ragyinta or ~/.local/share/ragyinta)",
     [](Options& o, const std::string& v) { return o.drive = v, std::string(); }},
    {"--start-dir", "", "PATH", "the current directory at start, as a drive path (default \\basic)",
     &StartDir},
    {"--snapshots", "", "DIR", "where snapshot lines of a script write (default .)",
     [](Options& o, const std::string& v) { return o.snapshots = v, std::string(); }},
    {"--scale", "", "N",
     "(window) start at N times 320x240, as far as the desktop has room,\n"
     "N from 1 to 16; never under 640 pixels across, so 1 opens as 2",
     &WholeScale},
    {"--fullscreen", "", "", "(window) start in desktop fullscreen",
     [](Options& o, const std::string&) { return o.fullscreen = true, std::string(); }},
    {"--square-pixels", "", "", "(window) show pixels 1:1 instead of the old monitor's 1:1.2",
     [](Options& o, const std::string&) { return o.squarePixels = true, std::string(); }},
    {"--palette", "", "NAME",
     "(window, terminal) ega, or contrast: lamps, cursor and texts at 4.5:1\n"
     "at least; the window keeps it for the next start",
     &ShownPalette},
    {"--replay-speed", "", "X", "(window, terminal) keys of --script at X times the normal pace",
     &ReplaySpeed},
    {"--help", "-h", "", "print this and exit",
     [](Options& o, const std::string&) { return o.help = true, std::string(); }},
    {"--version", "", "", "print the version and exit",
     [](Options& o, const std::string&) { return o.version = true, std::string(); }},
};

const OptionSpec* Find(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    // Names match exactly, with no abbreviations. Without the test for an empty alias, an empty
    // argument would equal the "" of the first row and be taken for --headless.
    if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
  }
  return nullptr;
}

}  // namespace

std::string UsageText() {
  std::string text = "usage: ragyinta [options]\n";
  for (const OptionSpec& option : kOptions) {
    std::string left = "  ";
    if (!option.alias.empty()) left += std::string(option.alias) + ", ";
    left += option.name;
    if (!option.value.empty()) left += " " + std::string(option.value);
    // Pads to the help column but keeps at least one blank: "  --scale N" has 11 characters and
    // grows to 24, while a left part of 24 or more would push its help one blank beyond its own
    // end.
    left.resize(std::max<std::size_t>(left.size() + 1, kHelpColumn), ' ');
    std::string_view help = option.help;
    for (bool first = true; !help.empty(); first = false) {
      const std::size_t end = std::min(help.find('\n'), help.size());
      text += (first ? left : std::string(kHelpColumn, ' ')) + std::string(help.substr(0, end)) + "\n";
      // Steps over the line and its '\n'; the last line has none, so the step is held to what is
      // left.
      help.remove_prefix(std::min(end + 1, help.size()));
    }
  }
  return text;
}

// `args` must come without the program's name, as its first element is already looked up as an
// option. `error` is written only on failure, so the returned optional tells the outcome.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                        const char* (*environment)(const char*),
                                        std::optional<std::filesystem::path> (*passwordHome)()) {
  Options o;
  const auto fail = [&](std::string what) {
    error = std::move(what);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Only the first '=' of a "--" argument splits it: "--script=a=b" gives the value "a=b", while
    // "-h=1" stays whole and is unknown.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const OptionSpec* option = Find(name);
    if (!option) return fail("unknown option " + args[i]);
    std::string value;
    if (option->value.empty()) {
      // Tests that a value was given, not that it has text, so "--help=" is refused as well.
      if (inlineValue) return fail("option " + name + " takes no value");
    } else {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Moves `i` on, so that the value is not read again as an option.
        value = args[++i];
      }
      // Catches both "--script=" and an option that ends the line with nothing after it.
      if (value.empty()) return fail("option " + name + " needs a value");
      // An option where its value should be is a value left out, not a file of that name.
      if (value.rfind("--", 0) == 0)
        return fail("option " + name + " needs a value, not the option " + value);
    }
    // Storing overwrites, so of an option given twice the last value holds.
    if (std::string problem = option->apply(o, value); !problem.empty()) return fail(problem);
  }
  // Checked after the loop because the options may come in any order: --script may follow
  // --headless.
  if (o.headless && !o.script) return fail("--headless needs --script FILE");
  if (o.headless && o.record) return fail("--record needs a window, not --headless");
  if (o.headless && o.terminal) return fail("--terminal and --headless exclude each other");
  // An empty --drive value was refused above, so an empty path here means that the option was not
  // given.
  if (o.drive.empty()) {
    o.defaultDrive = true;
    // The two lookups are swapped together: a caller with its own `environment` but no
    // `passwordHome` passes null on, and the real password database is not asked.
    o.drive = DefaultDrive(environment ? environment : &RealEnvironment,
                           environment ? passwordHome : &PasswordDatabaseHome);
  }
  return o;
}

}  // namespace ragy
