// The window's size and mode, kept from one run to the next.
#include "platform/window/remembered_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "support/scripted.h"

namespace ragy {
namespace {

// Each line has to end in a newline, which is how a file cut short is told from a whole one.
// Width, height and fullscreen are needed once each, in any order, and a width runs from 1 to
// 32768 in plain digits after exactly one space. Blank lines, comments and unknown keys are passed
// over, but a known key given twice or with a bad value spoils the whole text.
TEST(RememberedWindow, ReadsOnlyAWholeSetting) {
  struct Case {
    std::string text;
    // nullopt means the text is refused as a whole, with no field saved from it. A window given
    // without a palette has the EGA one.
    std::optional<RememberedWindow> window;
  };
  const Case cases[] = {
      {"width 800\nheight 600\nfullscreen 0\n", RememberedWindow{800, 600, false}},
      {"# a comment\n\nfullscreen 1\nheight 720\nwidth 1280\n", RememberedWindow{1280, 720, true}},
      {"width 800\nheight 600\nfullscreen 0\ncolour blue\n",
       RememberedWindow{800, 600, false}},  // a later key
      {"width 32768\nheight 1\nfullscreen 0\n", RememberedWindow{32768, 1, false}},
      {"width 800\nheight 600\nfullscreen 0", std::nullopt},        // cut short in its last line
      {"width 800\nheight 600\nfullscreen 0\ncolo", std::nullopt},  // cut short in a later key
      {"width 800\nheight 600\n", std::nullopt},
      {"width 800\nwidth 900\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width 0\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width 32769\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width -800\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width +800\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width 800x\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width 99999999999\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width 800\nheight 600\nfullscreen 2\n", std::nullopt},
      {"width\nheight 600\nfullscreen 0\n", std::nullopt},
      {"width  800\nheight 600\nfullscreen 0\n", std::nullopt},
      {"", std::nullopt},
      {std::string("width 8\0"
                   "00\nheight 600\nfullscreen 0\n",
                   30),
       std::nullopt},
      {"width 800\nheight 600\nfullscreen 0\n" + std::string(5000, '#') + "\n", std::nullopt},
      {"width 800\nheight 600\nfullscreen 0\npalette contrast\n",
       RememberedWindow{800, 600, false, Palette::kContrast}},
      {"palette ega\nwidth 800\nheight 600\nfullscreen 1\n", RememberedWindow{800, 600, true}},
      {"width 800\nheight 600\nfullscreen 0\npalette mauve\n", std::nullopt},
      {"width 800\nheight 600\nfullscreen 0\npalette contrast\npalette ega\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRememberedWindow(c.text), c.window) << c.text;
}

TEST(RememberedWindow, TextReadsBack) {
  for (const RememberedWindow w : {RememberedWindow{640, 480, false}, RememberedWindow{1920, 1080, true},
                                   RememberedWindow{640, 480, false, Palette::kContrast}}) {
    EXPECT_EQ(ParseRememberedWindow(RememberedWindowText(w)), w);
  }
  // The EGA colours write the file as releases before the palette wrote it.
  EXPECT_EQ(RememberedWindowText({800, 600, false}),
            "# ragyinta: the window as it was last closed\nwidth 800\nheight 600\nfullscreen 0\n");
}

std::optional<std::filesystem::path> NoPasswordHome() { return std::nullopt; }
std::optional<std::filesystem::path> PasswordHome() { return std::filesystem::path("/home/pw"); }

// The order is XDG_STATE_HOME, then HOME, then the password home, with .local/state added to the
// last two. An empty variable counts as unset, and a relative XDG_STATE_HOME such as rel/st is
// passed over. With no home at all the result is an empty path, which KeepRememberedWindow
// refuses.
TEST(RememberedWindow, FileFollowsTheBaseDirectoryRules) {
  struct Case {
    std::map<std::string, std::string> env;
    bool passwordHome;
    std::filesystem::path file;
  };
  const Case cases[] = {
      {{{"XDG_STATE_HOME", "/st"}, {"HOME", "/home/a"}}, true, "/st/ragyinta/window"},
      {{{"HOME", "/home/a"}}, true, "/home/a/.local/state/ragyinta/window"},
      {{{"XDG_STATE_HOME", ""}, {"HOME", "/home/a"}}, true, "/home/a/.local/state/ragyinta/window"},
      {{{"XDG_STATE_HOME", "rel/st"}, {"HOME", "/home/a"}}, true, "/home/a/.local/state/ragyinta/window"},
      {{{"HOME", ""}}, true, "/home/pw/.local/state/ragyinta/window"},
      {{}, true, "/home/pw/.local/state/ragyinta/window"},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    // Being static, the pointer can be used in the lambda without a capture, and a lambda without
    // captures converts to a plain function pointer.
    static const std::map<std::string, std::string>* env;
    env = &c.env;
    const auto lookup = [](const char* name) -> const char* {
      // A missing key gives nullptr, as getenv does for an unset variable, which keeps it apart
      // from one set to the empty string.
      const auto it = env->find(name);
      return it == env->end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(RememberedWindowFile(lookup, c.passwordHome ? &PasswordHome : &NoPasswordHome), c.file)
        << c.file;
  }
}

TEST(RememberedWindow, KeptInOneRenameAndReadAgain) {
  test::TempDir dir;
  const auto file = dir.Path() / "state" / "ragyinta" / "window";
  std::string error;
  ASSERT_TRUE(KeepRememberedWindow(file, {1000, 750, false}, error)) << error;
  EXPECT_EQ(ReadRememberedWindow(file), (RememberedWindow{1000, 750, false}));
  ASSERT_TRUE(KeepRememberedWindow(file, {1280, 960, true}, error)) << error;
  EXPECT_EQ(ReadRememberedWindow(file), (RememberedWindow{1280, 960, true}));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(RememberedWindow, AFolderThatCannotBeMadeIsTold) {
  test::TempDir dir;
  std::ofstream(dir.Path() / "state") << "a file where the folder would be";
  std::string error;
  EXPECT_FALSE(KeepRememberedWindow(dir.Path() / "state" / "ragyinta" / "window", {800, 600, false}, error));
  EXPECT_NE(error.find("state"), std::string::npos) << error;
  EXPECT_FALSE(KeepRememberedWindow("", {800, 600, false}, error));
  EXPECT_FALSE(error.empty());
}

TEST(RememberedWindow, OnlyASmallRegularFileIsRead) {
  test::TempDir dir;
  const auto fifo = dir.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until a writer comes unless O_NONBLOCK is given, so a plain
  // open would hang the test here rather than fail it.
  EXPECT_EQ(ReadRememberedWindow(fifo), std::nullopt);  // and does not wait for a writer
  EXPECT_EQ(ReadRememberedWindow(dir.Path()), std::nullopt);
  EXPECT_EQ(ReadRememberedWindow(dir.Path() / "missing"), std::nullopt);
  const auto big = dir.Path() / "big";
  // A whole setting followed by 1 MiB of blank lines, which are allowed in themselves, so the size
  // is the ground for refusing it.
  std::ofstream(big) << "width 800\nheight 600\nfullscreen 0\n" << std::string(1 << 20, '\n');
  EXPECT_EQ(ReadRememberedWindow(big), std::nullopt);
}

// With oneOff false, now is kept whatever was there before. With oneOff true the result starts
// from before, or from now on a first start, and takes size and mode separately where now differs
// from opened. The palette is compared with before instead, so one asked for at the start is kept
// though nothing changed during the run. For instance, before 800x650 fullscreen, opened 960x720
// windowed and now 1000x740 windowed keeps 1000x740 fullscreen. Where nothing new comes out, the
// result is nullopt.
TEST(RememberedWindow, AOneOffWindowKeepsOnlyWhatThePlayerChanged) {
  using W = RememberedWindow;
  using Kept = std::optional<W>;
  struct Case {
    const char* what;
    Kept before;
    // Just the two ends of the run are compared, so Alt+Enter pressed twice counts as no change,
    // while a window that left fullscreen, was resized and went back counts as resized.
    W opened, now;
    bool oneOff;
    Kept kept;
  };
  const Case cases[] = {
      {"as the last window: kept as it is",
       W{800, 650, false},
       {800, 650, false},
       {800, 650, false},
       false,
       W{800, 650, false}},
      {"as the last window, resized",
       W{800, 650, false},
       {800, 650, false},
       {900, 700, false},
       false,
       W{900, 700, false}},
      {"--fullscreen, left alone",
       W{800, 650, false},
       {800, 650, true},
       {800, 650, true},
       true,
       std::nullopt},
      {"--fullscreen on a first start, left alone",
       std::nullopt,
       {960, 720, true},
       {960, 720, true},
       true,
       std::nullopt},
      {"--fullscreen, Alt+Enter back to the window",
       W{800, 650, true},
       {800, 650, true},
       {800, 650, false},
       true,
       W{800, 650, false}},
      {"--scale 3, left alone", W{800, 650, true}, {960, 720, false}, {960, 720, false}, true, std::nullopt},
      {"--scale 3, resized",
       W{800, 650, true},
       {960, 720, false},
       {1000, 740, false},
       true,
       W{1000, 740, true}},
      {"--scale 3, Alt+Enter",
       W{800, 650, false},
       {960, 720, false},
       {960, 720, true},
       true,
       W{800, 650, true}},
      {"--scale 3 on a first start, Alt+Enter",
       std::nullopt,
       {960, 720, false},
       {960, 720, true},
       true,
       W{960, 720, true}},
      {"--scale 3, Alt+Enter twice",
       W{800, 650, false},
       {960, 720, false},
       {960, 720, false},
       true,
       std::nullopt},
      {"--fullscreen, out, resized and in again",
       W{800, 650, true},
       {800, 650, true},
       {1000, 700, true},
       true,
       W{1000, 700, true}},
      {"--palette contrast with --scale 3: the palette is kept, the size is not",
       W{800, 650, false},
       {960, 720, false, Palette::kContrast},
       {960, 720, false, Palette::kContrast},
       true,
       W{800, 650, false, Palette::kContrast}},
      {"--scale 3 with the palette kept before: nothing new",
       W{800, 650, false, Palette::kContrast},
       {960, 720, false, Palette::kContrast},
       {960, 720, false, Palette::kContrast},
       true,
       std::nullopt},
      {"--palette ega with --fullscreen: the EGA colours again",
       W{800, 650, false, Palette::kContrast},
       {800, 650, true},
       {800, 650, true},
       true,
       W{800, 650, false}},
      {"--palette contrast with --scale 3 on a first start: kept with the size it had",
       std::nullopt,
       {960, 720, false, Palette::kContrast},
       {960, 720, false, Palette::kContrast},
       true,
       W{960, 720, false, Palette::kContrast}},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowToKeep(c.before, c.opened, c.now, c.oneOff), c.kept) << c.what;
}

// A leftover is a regular file named .window.tmp- with something after it, and an flock held on it
// marks its run as live. So dead01 goes and live01 stays until its lock is dropped, while the bare
// prefix, another file's leftover, the name without its leading dot and a folder with a matching
// name are left alone.
TEST(RememberedWindow, LeftoversOfKilledRunsGoThoseOfLiveRunsStay) {
  test::TempDir dir;
  const auto folder = dir.Path() / "ragyinta";
  std::filesystem::create_directories(folder);
  const auto file = folder / "window";
  for (const char* name : {"window", ".window.tmp-dead01", ".window.tmp-live01", ".window.tmp-",
                           ".other.tmp-x1", "window.tmp-abcdef"}) {
    std::ofstream(folder / name) << "x";
  }
  std::filesystem::create_directory(folder / ".window.tmp-folder");
  // An flock belongs to the open file description, so this one conflicts with a lock tried through
  // another open, even in the same process. That lets the test act as the live run.
  const int live = ::open((folder / ".window.tmp-live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  RemoveRememberedLeftovers(file);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"window", ".window.tmp-live01", ".window.tmp-", ".other.tmp-x1",
                                         "window.tmp-abcdef", ".window.tmp-folder"}));
  ::close(live);
  // Closing the descriptor dropped the lock, so the same file now counts as left by a dead run.
  RemoveRememberedLeftovers(file);
  EXPECT_FALSE(std::filesystem::exists(folder / ".window.tmp-live01"));
  RemoveRememberedLeftovers("");  // no home folder: nothing to do
  RemoveRememberedLeftovers(dir.Path() / "missing" / "window");
}

// One thread clears leftovers without pause while the other keeps 300 windows, so a clearing may
// fall at any point of a keeping. Every keeping has to succeed all the same.
TEST(RememberedWindow, AStartClearingLeftoversNeverSpoilsALiveRunsKeeping) {
  test::TempDir dir;
  const auto file = dir.Path() / "ragyinta" / "window";
  std::atomic<bool> done{false};
  std::thread starts([&] {
    while (!done.load()) RemoveRememberedLeftovers(file);
  });
  int kept = 0;
  for (int i = 0; i < 300; ++i) {
    std::string error;
    // Each turn keeps a different value, from 640x480 windowed at 0 to 939x779 fullscreen at 299,
    // so reading the previous turn's file cannot pass.
    const RememberedWindow window{640 + i, 480 + i, i % 2 == 1};
    if (KeepRememberedWindow(file, window, error)) ++kept;
    // EXPECT rather than ASSERT: an ASSERT returns from the test, and destroying the thread before
    // it is joined would call std::terminate.
    EXPECT_EQ(ReadRememberedWindow(file), window) << i << ": " << error;
  }
  // Set before the join, as nothing else ends the thread's loop.
  done.store(true);
  starts.join();
  EXPECT_EQ(kept, 300);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

}  // namespace
}  // namespace ragy
