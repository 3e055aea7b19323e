// The command line of the platform layer.
#include "platform/shared/command_line.h"

#include <gtest/gtest.h>

#include "platform/host/home_folder.h"

namespace ragy {
namespace {

// An environment with no variable set, so that the settings of the machine running the tests
// cannot change a result.
const char* NoEnvironment(const char*) { return nullptr; }

std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
  return ParseCommandLine(args, error, &NoEnvironment);
}

TEST(CommandLine, Defaults) {
  std::string error;
  const auto o = Parse({}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->headless);
  EXPECT_FALSE(o->terminal);
  EXPECT_FALSE(o->script);
  EXPECT_FALSE(o->record);
  // The start folder is kept as a list of folder names, one for each level below the drive's root.
  EXPECT_EQ(o->startDir, (std::vector<std::string>{"basic"}));
  EXPECT_EQ(o->snapshots, ".");
  EXPECT_FALSE(o->help);
  EXPECT_FALSE(o->version);
  EXPECT_FALSE(o->palette) << "none given: the window's kept one";
}

TEST(CommandLine, HeadlessRun) {
  std::string error;
  // A value may be the next argument or follow an equals sign; both forms are mixed here.
  const auto o = Parse({"--headless", "--script", "s.txt", "--snapshots=out", "--drive", "/tmp/d",
                        "--start-dir", "\\basic\\sub"},
                       error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->script, "s.txt");
  EXPECT_EQ(o->snapshots, "out");
  EXPECT_EQ(o->drive, "/tmp/d");
  // The path is split at its backslashes, and the leading one adds no empty name.
  EXPECT_EQ(o->startDir, (std::vector<std::string>{"basic", "sub"}));
}

TEST(CommandLine, TerminalRun) {
  std::string error;
  // Recording goes together with --terminal, while BadOnes has it refused with --headless.
  const auto o = Parse({"--terminal", "--script", "s.txt", "--record", "r.txt"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->terminal);
  EXPECT_FALSE(o->headless);
  EXPECT_EQ(o->record, "r.txt");
}

TEST(CommandLine, WindowOptions) {
  std::string error;
  // A script without --headless is accepted, and recording may go on beside it.
  const auto o =
      Parse({"--script=r.txt", "--record", "rec.txt", "--scale", "3", "--fullscreen", "--square-pixels",
             "--replay-speed", "2.5", "--palette", "contrast", "--help", "--version"},
            error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->headless);
  EXPECT_EQ(o->record, "rec.txt");
  EXPECT_EQ(o->scale, 3);
  EXPECT_TRUE(o->fullscreen);
  EXPECT_TRUE(o->squarePixels);
  // 2.5 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(o->replaySpeed, 2.5);
  EXPECT_EQ(o->palette, Palette::kContrast);
  EXPECT_EQ(Parse({"--palette=ega"}, error)->palette, Palette::kEga);
  EXPECT_TRUE(o->help);
  EXPECT_TRUE(o->version);
}

// Each command line must be refused with exactly the text beside it, which repeats the option or
// value as it was typed.
TEST(CommandLine, BadOnes) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // A value starting with two dashes is refused even if it names no option, so a forgotten value
  // cannot swallow the option after it: in "--drive --scale 2" the drive would otherwise be called
  // "--scale". An empty value after the equals sign counts as no value. The start folder is
  // followed step by step: "\basic\..\.." goes down one level and up two, which ends above the
  // root.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"game.txt"}, "unknown option game.txt"},
      {{"-x"}, "unknown option -x"},
      {{"--drive", "--scale", "2"}, "option --drive needs a value, not the option --scale"},
      {{"--script=--headless"}, "option --script needs a value, not the option --headless"},
      {{"--scale", "--fullscreen"}, "option --scale needs a value, not the option --fullscreen"},
      // Left out all the same when what stands there names no option.
      {{"--script", "--nonesuch"}, "option --script needs a value, not the option --nonesuch"},
      {{"--drive=--"}, "option --drive needs a value, not the option --"},
      {{"--record"}, "option --record needs a value"},
      {{"--help=yes"}, "option --help takes no value"},
      {{"--headless"}, "--headless needs --script FILE"},
      {{"--headless", "--script", "s", "--record", "r"}, "--record needs a window, not --headless"},
      {{"--script"}, "option --script needs a value"},
      {{"--drive="}, "option --drive needs a value"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"--terminal", "--headless", "--script", "s"}, "--terminal and --headless exclude each other"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 16"},
      {{"--scale", "2x"}, "--scale takes a whole number from 1 to 16"},
      {{"--scale", "17"}, "--scale takes a whole number from 1 to 16"},
      {{"--replay-speed", "0"}, "--replay-speed takes a number above 0"},
      {{"--replay-speed", "fast"}, "--replay-speed takes a number above 0"},
      {{"--palette", "high"}, "--palette takes ega or contrast"},
      {{"--palette", "EGA"}, "--palette takes ega or contrast"},
      {{"--palette"}, "option --palette needs a value"},
      {{"--start-dir", ".."}, "--start-dir .. lies above the drive's root"},
      {{"--start-dir", "\\basic\\..\\.."}, "--start-dir \\basic\\..\\.. lies above the drive's root"},
  };
  for (const Case& k : cases) {
    // A new string for each case, so a text left by an earlier refusal cannot pass for this one.
    std::string error;
    // The first argument labels a failure, so a case needs at least one.
    EXPECT_FALSE(Parse(k.args, error)) << k.args[0];
    EXPECT_EQ(error, k.error) << k.args[0];
  }
}

// The environments below are plain functions, so that the case table can hold them as pointers.
// They return literals, which outlive the call.
const char* DataAndHome(const char* name) {
  const std::string n = name;
  return n == "XDG_DATA_HOME" ? "/data" : n == "HOME" ? "/home/u" : nullptr;
}
const char* RelativeDataAndHome(const char* name) {
  const std::string n = name;
  return n == "XDG_DATA_HOME" ? "relative" : n == "HOME" ? "/home/u" : nullptr;
}
// Set but empty, which a lookup reports differently from unset; both must lead on to HOME.
const char* EmptyDataAndHome(const char* name) {
  const std::string n = name;
  return n == "XDG_DATA_HOME" ? "" : n == "HOME" ? "/home/u" : nullptr;
}
const char* HomeOnly(const char* name) { return std::string(name) == "HOME" ? "/home/u" : nullptr; }
const char* EmptyHome(const char* name) { return std::string(name) == "HOME" ? "" : nullptr; }
const char* RelativeHome(const char* name) { return std::string(name) == "HOME" ? "home/u" : nullptr; }
const char* RelativeDataNoHome(const char* name) {
  return std::string(name) == "XDG_DATA_HOME" ? "relative" : nullptr;
}
// Fixed answers in place of the password database, so the expected paths do not depend on the user
// running the tests.
std::optional<std::filesystem::path> PasswordHome() { return "/home/pw"; }
std::optional<std::filesystem::path> NoPasswordHome() { return std::nullopt; }

// The sources are tried in order: XDG_DATA_HOME, then HOME, then the password database, with an
// empty or relative variable passed over. An absolute XDG_DATA_HOME is used directly, "/data"
// giving "/data/ragyinta", while a home folder has ".local/share" put in between.
TEST(CommandLine, DefaultDriveFromTheEnvironment) {
  struct Case {
    const char* (*environment)(const char*);
    std::optional<std::filesystem::path> (*passwordHome)();
    std::filesystem::path drive;
  };
  const Case cases[] = {
      {&DataAndHome, &PasswordHome, "/data/ragyinta"},
      {&RelativeDataAndHome, &PasswordHome,
       "/home/u/.local/share/ragyinta"},  // a relative XDG_DATA_HOME is ignored
      {&EmptyDataAndHome, &PasswordHome, "/home/u/.local/share/ragyinta"},
      {&HomeOnly, &PasswordHome, "/home/u/.local/share/ragyinta"},
      // Without HOME, the home folder is the password database's; never the working folder.
      {&NoEnvironment, &PasswordHome, "/home/pw/.local/share/ragyinta"},
      {&EmptyHome, &PasswordHome, "/home/pw/.local/share/ragyinta"},
      {&RelativeHome, &PasswordHome, "/home/pw/.local/share/ragyinta"},  // as a relative XDG_DATA_HOME
      {&RelativeDataNoHome, &PasswordHome, "/home/pw/.local/share/ragyinta"},
      {&NoEnvironment, &NoPasswordHome, ""},  // no drive at all: the run refuses to start
      {&EmptyHome, &NoPasswordHome, ""},
      {&RelativeHome, &NoPasswordHome, ""},
  };
  for (const Case& k : cases) {
    std::string error;
    const auto o = ParseCommandLine({}, error, k.environment, k.passwordHome);
    // Parsing succeeds even when no home folder is found; the empty drive path is what tells the
    // caller.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->drive, k.drive);
    // The flag says that no --drive was given, not that a folder was found: it is set for the
    // empty path too.
    EXPECT_TRUE(o->defaultDrive);
  }
  std::string error;
  // A drive that is given wins over the environment and is kept as typed, relative or not.
  const auto given = ParseCommandLine({"--drive", "mine"}, error, &DataAndHome);
  EXPECT_EQ(given->drive, "mine");
  EXPECT_FALSE(given->defaultDrive);
}

// The real password database: the user the tests run as has an entry there with a home folder
// (root's is /root), and it is the one the default drive falls back on.
TEST(CommandLine, ThePasswordDatabaseGivesTheUsersHomeFolder) {
  const auto home = PasswordDatabaseHome();
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->is_absolute()) << *home;
  // With no variable set, the answer must be the database's own; the next check shows that HOME
  // still comes before it.
  EXPECT_EQ(HomeFolder(&NoEnvironment), home);
  EXPECT_EQ(HomeFolder(&HomeOnly), std::filesystem::path("/home/u"));
}

TEST(CommandLine, DashHIsHelpAndAValueMayStartWithOneDash) {
  std::string error;
  // Only two leading dashes make a value look like an option, so "-d" and a lone "-" pass as
  // values.
  const auto o = Parse({"-h", "--drive", "-d", "--snapshots", "-", "--record", "./--odd"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->help);
  EXPECT_EQ(o->drive, "-d");
  EXPECT_EQ(o->snapshots, "-");
  EXPECT_EQ(o->record, "./--odd");  // a file whose name starts with two dashes, by its path
}

TEST(CommandLine, UsageNamesTheOptions) {
  const std::string usage = UsageText();
  for (const char* option : {"--headless", "--terminal", "--script", "--record", "--drive", "--start-dir",
                             "--snapshots", "--scale", "--fullscreen", "--square-pixels", "--palette NAME",
                             "--replay-speed", "-h, --help", "--version"}) {
    // This is a plain substring search, so it shows that the option is mentioned, not how it is
    // described.
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// The usage, the refusal and the manual page give --scale one range, and say what 1 does.
TEST(CommandLine, ScaleRangeIsTheOneTheUsageGives) {
  std::string error;
  // Both ends of the range are accepted; the loop after it tries the nearest numbers outside, 0
  // and 17.
  for (const char* n : {"1", "16"}) EXPECT_TRUE(Parse({"--scale", n}, error)) << n << ": " << error;
  for (const char* n : {"0", "17"}) {
    EXPECT_FALSE(Parse({"--scale", n}, error)) << n;
    // Only the range is looked for here; BadOnes compares the whole text.
    EXPECT_NE(error.find("from 1 to 16"), std::string::npos) << error;
  }
  const std::string usage = UsageText();
  const std::size_t scale = usage.find("--scale");
  ASSERT_NE(scale, std::string::npos);
  // The entry is cut out from --scale up to --fullscreen, so the usage has to list --fullscreen
  // after --scale. Without the cut, words from another option's entry could satisfy the checks.
  const std::string entry = usage.substr(scale, usage.find("--fullscreen") - scale);
  EXPECT_NE(entry.find("N from 1 to 16"), std::string::npos) << entry;
  EXPECT_NE(entry.find("1 opens as 2"), std::string::npos) << entry;
  // A lower limit of 2 must not be mentioned, since 1 is accepted and opens as 2.
  EXPECT_EQ(entry.find("at least 2"), std::string::npos) << entry;
}

}  // namespace
}  // namespace ragy
