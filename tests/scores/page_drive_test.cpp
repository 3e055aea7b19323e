/*
 * Sets a drive kept in a page's store against one kept in a host folder: each step runs on both,
 * and their outcomes and files must agree. The other tests look straight into the map behind the
 * page's drive for what outcomes don't show, such as temporary files left over, how often the lock
 * was tried or taken, and writes made without it. In that map a path with bytes is a file and a
 * path with nullopt is a folder. Most tests start from a fresh TwoDrives, so that no state passes
 * between them.
 */
#include "platform/host/page_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host/control.h"
#include "platform/host/drive.h"
#include "scores/first_table.h"
#include "support/map_store.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

const char* const kRoot = "/store/drive";

// The file `name` of \basic: "has" and its bytes, or the error.
std::string FileIn(DriveFiles& files, const char* name) {
  // A step may have moved the drive to another folder, so the path starts from the root. The
  // prefixes keep a file's bytes from being mistaken for an error's text.
  try {
    files.ChangeDirectory("\\basic");
    return "has " + files.ReadFile(name);
  } catch (const PlatformError& e) {
    return "error " + e.text;
  }
}

// A whole new file's content, whatever was there.
RewriteContent Put(std::string bytes) {
  // The bytes are captured by value because the returned function outlives the parameter.
  return [bytes](ByteSource*) -> std::optional<std::string> { return bytes; };
}

// The same drive twice: in a folder of the host and in the page's store, each set up from the
// game's seed, with a file "notes" and a folder "sub" beside the table.
struct TwoDrives {
  TempDir dir;
  // The order of the members matters: `host` is built from dir.Path() and `page` from `store`, so
  // each must come after what it uses.
  Drive host{dir.Path() / "drive", {"basic"}};
  MapStore store;
  PageDrive page{store, kRoot, {"basic"}};

  TwoDrives() {
    // The seed comes first: it makes the folder that "notes" and "sub" go into, and a page drive
    // that already holds something would not get it.
    host.CreateIfMissing(ScoreDriveSeed());
    page.CreateIfMissing(ScoreDriveSeed());
    std::ofstream(dir.Path() / "drive" / "basic" / "notes") << "n";
    fs::create_directory(dir.Path() / "drive" / "basic" / "sub");
    store.paths[std::string(kRoot) + "/basic/notes"] = "n";
    store.paths[std::string(kRoot) + "/basic/sub"] = std::nullopt;
  }
  // Makes `step` on each drive; their outcomes, which must agree.
  std::string Both(const std::function<void(DriveFiles&)>& step) {
    // The outcome is "ok" or "error " and the error's text. It is returned as well as compared, so
    // that the caller can hold it against a literal and catch both drives being wrong in the same
    // way.
    const std::string onHost = Outcome([&] { step(host); });
    const std::string onPage = Outcome([&] { step(page); });
    EXPECT_EQ(onPage, onHost);
    return onPage;
  }
};

TEST(PageDrive, IsSetUpWithTheSeedAsTheHostDriveIs) {
  TwoDrives d;
  EXPECT_EQ(d.store.paths.at("/store/drive/basic/ragy"), ScoreDriveSeed().bytes);
  EXPECT_EQ(d.page.ReadFile("ragy"), d.host.ReadFile("ragy"));
  EXPECT_EQ(d.store.writesUnlocked, 0);
}

TEST(PageDrive, AnswersEveryStepWithTheHostDrivesOutcome) {
  struct Case {
    const char* what;
    std::function<void(DriveFiles&)> step;
    const char* outcome;
  };
  // Each step starts in \basic, one level below the root: `..\basic` goes up and comes back, while
  // `..\..` asks for a level that isn't there. A name that is a path or `..` gets a different
  // error by operation: "File not found" when read, "Path/File access error" when rewritten. A
  // folder gives the access error both ways.
  const std::vector<Case> cases = {
      {"cd into a folder", [](DriveFiles& f) { f.ChangeDirectory("sub"); }, "ok"},
      {"cd from the root", [](DriveFiles& f) { f.ChangeDirectory("\\basic\\sub"); }, "ok"},
      {"cd up and down again", [](DriveFiles& f) { f.ChangeDirectory("..\\basic"); }, "ok"},
      {"cd to the root", [](DriveFiles& f) { f.ChangeDirectory("\\"); }, "ok"},
      {"cd above the root", [](DriveFiles& f) { f.ChangeDirectory("..\\.."); }, "error Path not found"},
      {"cd into nothing", [](DriveFiles& f) { f.ChangeDirectory("nowhere"); }, "error Path not found"},
      {"cd into a file", [](DriveFiles& f) { f.ChangeDirectory("ragy"); }, "error Path not found"},
      {"cd through a file", [](DriveFiles& f) { f.ChangeDirectory("ragy\\sub"); }, "error Path not found"},
      {"read a file", [](DriveFiles& f) { EXPECT_EQ(f.ReadFile("notes"), "n"); }, "ok"},
      {"read nothing", [](DriveFiles& f) { f.ReadFile("missing"); }, "error File not found"},
      {"read a folder", [](DriveFiles& f) { f.ReadFile("sub"); }, "error Path/File access error"},
      {"read a path", [](DriveFiles& f) { f.ReadFile("sub\\x"); }, "error File not found"},
      {"read ..", [](DriveFiles& f) { f.ReadFile(".."); }, "error File not found"},
      {"read an empty name", [](DriveFiles& f) { f.ReadFile(""); }, "error File not found"},
      {"replace a file", [](DriveFiles& f) { f.ReplaceFile("notes", "new"); }, "ok"},
      {"make a file", [](DriveFiles& f) { f.ReplaceFile("fresh", "x"); }, "ok"},
      {"rewrite a folder", [](DriveFiles& f) { f.ReplaceFile("sub", "x"); }, "error Path/File access error"},
      {"rewrite a path", [](DriveFiles& f) { f.ReplaceFile("sub/x", "x"); }, "error Path/File access error"},
      {"rewrite ..", [](DriveFiles& f) { f.ReplaceFile("..", "x"); }, "error Path/File access error"},
  };
  for (const Case& c : cases) {
    // New drives for each case, as some steps change files or the current folder. "fresh" exists
    // only after the step that makes it; after the others both drives must report the same error
    // for it.
    TwoDrives d;
    EXPECT_EQ(d.Both(c.step), c.outcome) << c.what;
    // Whatever the step did, both drives are the same after it.
    for (const char* name : {"ragy", "notes", "fresh"}) {
      EXPECT_EQ(FileIn(d.page, name), FileIn(d.host, name)) << c.what << ": " << name;
    }
    EXPECT_EQ(d.store.writesUnlocked, 0) << c.what;
    EXPECT_FALSE(d.store.held) << c.what;
  }
}

TEST(PageDrive, ARewriteReadsTheFileUnderTheLockAndKeepsItWhenTheContentDeclines) {
  TwoDrives d;
  std::string seen;
  // The content function gets the file's present bytes and decides: a string replaces them,
  // nullopt leaves the file alone.
  d.page.RewriteFile("notes", [&](ByteSource* current) -> std::optional<std::string> {
    EXPECT_TRUE(d.store.held);
    char buf[16];
    // The buffer is longer than the one byte of "notes", so a single Read takes it all; the count
    // it returns sets the length of `seen`.
    seen.assign(buf, current->Read(buf, sizeof buf));
    return std::nullopt;
  });
  EXPECT_EQ(seen, "n");
  EXPECT_EQ(d.store.paths.at("/store/drive/basic/notes"), "n");
  // A missing file is passed as a null source, and declining then must not create it.
  d.page.RewriteFile("missing", [&](ByteSource* current) -> std::optional<std::string> {
    EXPECT_EQ(current, nullptr);
    return std::nullopt;
  });
  EXPECT_EQ(d.store.KindOf("/store/drive/basic/missing"), PageStore::Kind::kNothing);
}

TEST(PageDrive, ARewriteRemovesTheTemporaryFilesThatRewritesCutShortLeftOfItsFile) {
  TwoDrives d;
  const std::string basic = "/store/drive/basic/";
  // Only the first of these may go. The second has nothing after the hyphen, the third belongs to
  // "notes", and the fourth lacks the leading dot.
  for (const char* name : {".ragy.tmp-AbC123", ".ragy.tmp-", ".notes.tmp-AbC123", "ragy.tmp-AbC123"})
    d.store.paths[basic + name] = "x";
  // This name fits the pattern, but it is a folder, so it must stay.
  d.store.paths[basic + ".ragy.tmp-folder"] = std::nullopt;
  d.page.ReplaceFile("ragy", "t");
  std::vector<std::string> left;
  for (const auto& [path, content] : d.store.paths) {
    // rfind from position 0 tests for a prefix. The prefix ends in a slash, so the entry of the
    // folder itself is left out.
    if (path.rfind(basic, 0) == 0) left.push_back(path.substr(basic.size()));
  }
  EXPECT_EQ(left, (std::vector<std::string>{".notes.tmp-AbC123", ".ragy.tmp-", ".ragy.tmp-folder", "notes", "ragy",
                                            "ragy.tmp-AbC123", "sub"}));
  EXPECT_EQ(d.store.writesUnlocked, 0);
}

TEST(PageDrive, ALockThatAnotherTabHoldsIsWaitedForAsTheCallerSays) {
  // The caller's answers while the lock is held elsewhere: try again, then just wait.
  TwoDrives d;
  // More busy tries than the caller will make, so the lock can't be got by trying. The first try
  // fails and the wait answers 1 < 2, try again; the second fails and 2 < 2 is false, so the
  // rewrite blocks until it has the lock. That makes two waits and two tries.
  d.store.busyTries = 5;
  int waited = 0;
  d.page.RewriteFile("notes", Put("x"), [&] { return ++waited < 2; });
  EXPECT_EQ(waited, 2);
  EXPECT_EQ(d.store.tries, 2);
  EXPECT_EQ(d.store.paths.at("/store/drive/basic/notes"), "x");
  // Without a caller's wait, the lock is waited for at once.
  d.store.busyTries = 5;
  const int tries = d.store.tries;
  d.page.ReplaceFile("notes", "y");
  EXPECT_EQ(d.store.tries, tries);
  EXPECT_EQ(d.store.paths.at("/store/drive/basic/notes"), "y");
}

TEST(PageDrive, TheLockIsLetGoWhenTheRewriteFails) {
  TwoDrives d;
  // The set-up has already taken a turn, so the count is compared with its value here.
  const int turns = d.store.turns;
  EXPECT_EQ(Outcome([&] {
              d.page.RewriteFile("notes", [](ByteSource*) -> std::optional<std::string> {
                throw PlatformError{"Input past end of file"};
              });
            }),
            "error Input past end of file");
  EXPECT_FALSE(d.store.held);
  EXPECT_EQ(d.store.turns, turns + 1);
  // A folder that went while the lock was awaited (another tab's drive is read again under it).
  d.page.ChangeDirectory("sub");
  // The current folder disappears from under the drive. The rewrite must fail and not bring the
  // folder back by writing into it.
  d.store.paths.erase("/store/drive/basic/sub");
  EXPECT_EQ(Outcome([&] { d.page.ReplaceFile("x", "x"); }), "error Path not found");
  EXPECT_FALSE(d.store.held);
  EXPECT_EQ(d.store.KindOf("/store/drive/basic/sub/x"), PageStore::Kind::kNothing);
}

TEST(PageDrive, IsSetUpOnlyWhereItIsMissingOrEmpty) {
  struct Case {
    const char* what;
    std::map<std::string, std::optional<std::string>> before;
    bool setUp;
  };
  const std::vector<Case> cases = {
      {"missing", {}, true},
      {"empty", {{"/store/drive", std::nullopt}}, true},
      {"holding another folder", {{"/store/drive", std::nullopt}, {"/store/drive/games", std::nullopt}}, false},
      {"holding a file", {{"/store/drive", std::nullopt}, {"/store/drive/x", "x"}}, false},
      {"a file in its place", {{"/store/drive", "x"}}, false},
      {"set up", {{"/store/drive", std::nullopt}, {"/store/drive/basic", std::nullopt}, {"/store/drive/basic/ragy", "t"}},
       false},
  };
  for (const Case& c : cases) {
    MapStore store;
    store.paths.insert(c.before.begin(), c.before.end());
    PageDrive drive(store, kRoot, {"basic"});
    drive.CreateIfMissing(ScoreDriveSeed());
    const auto table = store.paths.find("/store/drive/basic/ragy");
    // The "set up" case has a table too, but its "t" differs from the seed's bytes, so it counts
    // as left alone.
    EXPECT_EQ(table != store.paths.end() && table->second == ScoreDriveSeed().bytes, c.setUp) << c.what;
    // A drive that is there is looked at without the lock, which would store the drive.
    EXPECT_EQ(store.turns, c.setUp ? 1 : 0) << c.what;
    EXPECT_EQ(store.writesUnlocked, 0) << c.what;
    for (const auto& [path, content] : c.before) EXPECT_EQ(store.paths.at(path), content) << c.what;
  }
}

TEST(PageDrive, ADriveThatAnotherTabMadeWhileTheLockWasAwaitedIsLeftAsItIs) {
  // The store's lock reads the stored drive again: here, another tab's table arrives with it.
  struct Arriving : MapStore {
    bool Lock(bool tryOnly) override {
      // The paths appear before the base class takes the lock, so the drive is missing at the
      // first look and present once the lock is held. CreateIfMissing must therefore look again
      // under the lock, or it would overwrite "theirs".
      paths["/store/drive"] = std::nullopt;
      paths["/store/drive/basic"] = std::nullopt;
      paths["/store/drive/basic/ragy"] = "theirs";
      return MapStore::Lock(tryOnly);
    }
  } store;
  PageDrive drive(store, kRoot, {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  EXPECT_EQ(store.paths.at("/store/drive/basic/ragy"), "theirs");
  EXPECT_FALSE(store.held);
}

}  // namespace
}  // namespace ragy::test
