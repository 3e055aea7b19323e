// The program as the command line runs it without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/scripted.h"

namespace ragy::test {
namespace {

// Runs the built program as a process of its own in a temporary folder and judges it by its exit
// status, its two output streams and the files it leaves. A test writes its scripts into the
// folder, calls RunExecutable, and reads the Outcome and any snapshots. The statuses expected are
// 0 for a run ended by F12 or one that only prints help or version, 1 for a default drive that
// cannot be used, 2 for a bad command line or script, and 3 for a script that runs out. Runs in
// the same folder overwrite out.txt and err.txt, so an Outcome keeps the texts themselves.
struct Outcome {
  // No exit status can be -1, so this value never passes for a real one.
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty text, so a missing snapshot shows up in the checks
// of its contents.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `args` (already quoted where needed) in `dir`, after `before` (such as
// settings of the environment).
Outcome RunExecutable(const TempDir& dir, const std::string& args, const std::string& before = "") {
  // The shell changes folder first, so script, drive and output names are relative to the test's
  // folder. What stands in before comes directly ahead of the program, so it may be a variable
  // setting or a command that starts the program, such as env.
  const std::string command = "cd '" + dir.Path().string() + "' && " + before + " '" RAGY_EXECUTABLE "' " +
                              args + " > out.txt 2> err.txt < /dev/null";
  // The result is a wait status, not the exit status itself, and has to be unpacked.
  const int raw = std::system(command.c_str());
  Outcome run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = FileText(dir.Path() / "out.txt");
  run.err = FileText(dir.Path() / "err.txt");
  return run;
}

// Binary mode keeps a byte order mark or a carriage return as given. The stream is a temporary
// that closes at the end of the statement, so the file is complete before a run reads it.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the lines after the one that reads "pixels", one string for each row of the screen, or
// nothing if there is no such line.
std::vector<std::string> PixelRows(const std::string& snapshot) {
  std::vector<std::string> rows;
  std::istringstream in(snapshot);
  std::string line;
  bool pixels = false;
  while (std::getline(in, line)) {
    // Tested before the flag is set, so the "pixels" line itself is not taken as a row.
    if (pixels) rows.push_back(line);
    pixels = pixels || line == "pixels";
  }
  return rows;
}

// The script has no F12, so it runs out and the status is 3. The first space lights no lamp, as
// the earlier snapshot shows; the second one switches.
TEST(HeadlessRun, ScriptedTurnsLeaveSnapshotsOfTheBoard) {
  TempDir dir;
  WriteText(dir.Path() / "play.txt",
            "clock 12:34:56.78\n"
            "key space\n"
            "snapshot board\n"
            "key right down space\n"
            "snapshot switched\n");
  const Outcome run = RunExecutable(dir, "--headless --script play.txt --snapshots shots --drive drive");
  EXPECT_EQ(run.status, 3) << run.err;

  const std::string board = FileText(dir.Path() / "shots" / "board.txt");
  // rfind from position 0 can match only at the start, so this checks how the text begins.
  ASSERT_EQ(board.rfind("mode graphics\nforeground 7\nbackground 3\n", 0), 0u) << board.substr(0, 100);
  EXPECT_NE(board.find("\nclip 56 60 262 170\npixels\n"), std::string::npos);
  const auto before = PixelRows(board);
  // Stops the test here if rows are missing, since the checks below index into them.
  ASSERT_EQ(before.size(), 200u);
  // The line just above the clip area, whose top is 60: it runs from column 55 to 263, one beyond
  // the clip on either side, which makes 209 pixels.
  EXPECT_EQ(before[59].substr(55, 209), std::string(209, '5'));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "shots" / "board.png"));

  // The switching at cell (2, 2): its block, columns and rows 1..3, is lit.
  const auto after = PixelRows(FileText(dir.Path() / "shots" / "switched.txt"));
  ASSERT_EQ(after.size(), 200u);
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) {
      const bool lit = c <= 3 && r <= 3;
      // Pixel (3, 2) of a lamp: field in the unlit image, disc in the lit one.
      EXPECT_EQ(before[16 * r + 49][16 * c + 46], 'b') << c << "," << r;
      // Rows come first, then columns. A lamp's corner is at (16c + 43, 16r + 47), so its pixel
      // (3, 2) is at (16c + 46, 16r + 49): for cell (2, 2) that is column 78, row 81.
      EXPECT_EQ(after[16 * r + 49][16 * c + 46], lit ? 'd' : 'b') << c << "," << r;
    }
  }
  // The cursor's crossing over the lit lamp at (2, 2), over the unlit one at (1, 1) before.
  EXPECT_EQ(after[16 * 2 + 51][16 * 2 + 47], 'a');
  // Pixel (1, 4) of the lamp, in the same row as the middle pixel (4, 4) checked above.
  EXPECT_EQ(after[16 * 2 + 51][16 * 2 + 44], 'a');
  EXPECT_EQ(before[16 * 1 + 51][16 * 1 + 44], 'c');
}

TEST(HeadlessRun, ExitStatuses) {
  TempDir dir;
  WriteText(dir.Path() / "quit.txt", "key space\nkey f12\n");
  WriteText(dir.Path() / "short.txt", "key space\n");
  WriteText(dir.Path() / "bad.txt", "key space\n# fine so far\nkey bogus\n");
  // Empty lists leave only the status to be checked.
  struct Case {
    const char* options;
    int status;
    std::vector<std::string> err;  // texts standard error holds
    std::vector<std::string> out;  // texts standard output holds
  };
  const Case cases[] = {
      {"--headless --script quit.txt --drive drive", 0, {}, {}},
      {"--headless --script short.txt --drive drive", 3, {}, {}},
      {"--headless --script bad.txt --drive drive", 2, {"bad.txt:3: unknown key name 'bogus'"}, {}},
      {"--headless --script missing.txt --drive drive", 2, {"missing.txt"}, {}},
      {"--headless --script . --drive drive", 2, {"cannot read"}, {}},  // a folder is no script
      {"--bogus", 2, {"unknown option --bogus", "usage:"}, {}},
      {"--headless", 2, {"--script"}, {}},
      {"--help", 0, {}, {"usage:", "--headless"}},
  };
  for (const Case& c : cases) {
    const Outcome run = RunExecutable(dir, c.options);
    EXPECT_EQ(run.status, c.status) << c.options << ": " << run.err;
    for (const std::string& text : c.err) {
      EXPECT_NE(run.err.find(text), std::string::npos) << c.options << ": " << run.err;
    }
    for (const std::string& text : c.out) {
      EXPECT_NE(run.out.find(text), std::string::npos) << c.options << ": " << run.out;
    }
  }
  const Outcome version = RunExecutable(dir, "--version");
  EXPECT_EQ(version.status, 0);
  // Compared whole, so nothing else may be printed. The version macro is a string literal, joined
  // to its neighbours.
  EXPECT_EQ(version.out, "ragyinta " RAGY_PROJECT_VERSION "\n");  // the version of project(VERSION ...)
}

TEST(HeadlessRun, ADriveOrStartDirectoryThatCannotBeUsedIsABadCommandLine) {
  TempDir dir;
  WriteText(dir.Path() / "quit.txt", "key space\nkey f12\n");
  WriteText(dir.Path() / "file", "x");
  struct Case {
    const char* options;
    int status;
    const char* message;  // on standard error
  };
  // The single quotes keep the shell from taking the backslash as an escape. The cases share one
  // folder, so the last one finds the drive that the case before it used.
  const Case cases[] = {
      {"--drive file", 2, "--drive "},
      {"--drive file/sub", 2, "file/sub"},
      {"--drive new --start-dir '\\missing'", 2, "--start-dir \\missing: Path not found"},
      {"--drive new/ --start-dir '\\'", 0, ""},
      {"--drive new/.", 0, ""},
  };
  for (const Case& c : cases) {
    const Outcome run = RunExecutable(dir, std::string("--headless --script quit.txt ") + c.options);
    EXPECT_EQ(run.status, c.status) << c.options << ": " << run.err;
    // An empty message is found in any text, so those cases check only the status.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.options << ": " << run.err;
  }
  // The new drive holds its score file, and nothing was left beside it or inside it.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "new" / "basic" / "ragy"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "new")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"basic"});
  std::size_t beside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    // Adds 1 for each name that begins with ".new"; the drive "new" itself does not count.
    beside += e.path().filename().string().rfind(".new", 0) == 0;
  }
  EXPECT_EQ(beside, 0u);
}

// The default drive is named as the drive folder, never as an option the player did not give;
// without HOME the home folder is the password database's, never the working folder.
TEST(HeadlessRun, TheDefaultDriveIsTheHomeFoldersAndIsNamedAsTheDriveFolder) {
  TempDir dir;
  WriteText(dir.Path() / "quit.txt", "key space\nkey f12\n");
  WriteText(dir.Path() / "file", "x");
  const std::string here = dir.Path().string();
  // The data folder is set to a plain file, so no folder can be made beneath it.
  const Outcome inFile = RunExecutable(dir, "--headless --script quit.txt", "XDG_DATA_HOME='" + here + "/file'");
  EXPECT_EQ(inFile.status, 1);
  EXPECT_EQ(inFile.err, "ragyinta: the drive folder " + here + "/file/ragyinta: a file stands in its path\n");

  // Skipping leaves the test at this point, but the checks above have already run.
  if (::geteuid() != 0 || std::system("command -v setpriv > /dev/null") != 0)
    GTEST_SKIP() << "the run as the user nobody needs root and setpriv";
  // The user nobody, whose home folder /nonexistent cannot be made, in a folder anyone may write.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const Outcome nobody = RunExecutable(
      dir, "--headless --script quit.txt",
      "env -u HOME -u XDG_DATA_HOME setpriv --reuid=65534 --regid=65534 --clear-groups");
  EXPECT_EQ(nobody.status, 1);
  EXPECT_EQ(nobody.err, "ragyinta: the drive folder /nonexistent/.local/share/ragyinta: cannot be made: Permission denied\n");
  // The working folder was open to all, so a program that fell back on it would have succeeded and
  // left this folder behind.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / ".local"));
}

TEST(HeadlessRun, ScriptsAreReadLineByLineWithALimitOnALine) {
  TempDir dir;
  // The escape \xBF ends at the k because k is no hex digit; a letter from a to f there would be
  // read as part of it.
  WriteText(dir.Path() / "bom.txt", "\xEF\xBB\xBFkey space\nkey f12\n");
  // The second line is 1048576 times x and one y, a single byte over the limit.
  WriteText(dir.Path() / "long.txt", "key space\n" + std::string(std::size_t{1} << 20, 'x') + "y\nkey f12\n");
  // The comment line is 2 + 1048573 bytes, and with the carriage return exactly 1048576, which
  // must still pass. The unended last line must be played too, or the run would end with 3.
  WriteText(dir.Path() / "longest.txt", "key space\n# " + std::string((std::size_t{1} << 20) - 3, 'x') +
                                            "\r\nkey f12");  // no line end at the very end
  struct Case {
    const char* script;
    int status;
    const char* message;
  };
  // /dev/zero never ends and holds no line end, so only the limit stops the reading.
  const Case cases[] = {
      {"bom.txt", 0, ""},
      {"longest.txt", 0, ""},
      {"long.txt", 2, "long.txt:2: line longer than 1048576 bytes"},
      {"/dev/zero", 2, "/dev/zero:1: line longer than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunExecutable(dir, std::string("--headless --drive drive --script ") + c.script);
    EXPECT_EQ(run.status, c.status) << c.script << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << ": " << run.err;
  }
}

// A pipe can be read only once: its lines are checked as they are reached.
TEST(HeadlessRun, AScriptFromAPipeIsPlayedAsItComes) {
  struct Case {
    const char* text;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"key space\nkey f12\n", 0, ""},
      {"key space\nkey bogus\n", 2, "pipe:2: unknown key name 'bogus'"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0600), 0);
    // Opening a pipe for writing waits until a reader opens it, so the writer needs a process of
    // its own while the program runs.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // The stream closes, and so writes out its text, at the end of this statement. That must
      // come before _exit, which runs no destructors and flushes no stream.
      std::ofstream(dir.Path() / "pipe", std::ios::binary) << c.text;
      ::_exit(0);
    }
    const Outcome run = RunExecutable(dir, "--headless --drive drive --script pipe");
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(run.status, c.status) << c.text << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(HeadlessRun, CommandLineErrorsNameTheOption) {
  TempDir dir;
  struct Case {
    const char* args;
    int status;
    const char* said;  // on standard error, or on standard output for status 0
  };
  const Case cases[] = {
      {"-h", 0, "usage:"},
      {"--drive --scale 2", 2, "--drive needs a value, not the option --scale"},
      {"--headless --script --drive d", 2, "--script needs a value, not the option --drive"},
      {"--headless --script missing.txt --drive drive", 2, "--script missing.txt: cannot read the script"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunExecutable(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    // Help goes to standard output and errors to standard error, so the status decides which text
    // is searched.
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos)
        << c.args << ": " << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "--scale")) << "no drive is made of an option";
}

}  // namespace
}  // namespace ragy::test
