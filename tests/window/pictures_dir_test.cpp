// Where screenshots go: never the working folder.
#include "platform/window/pictures_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/child_process.h"
#include "support/scripted.h"

namespace ragy {
namespace {

TEST(PicturesDirSetting, ReadsTheUserDirsFormat) {
  struct Case {
    const char* text;
    std::optional<std::filesystem::path> dir;
  };
  // The second argument stands in for $HOME, and only at the start of the value. Blanks before the
  // name are allowed. A line that is not in the exact form gives no folder rather than a guessed
  // one.
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/a/Bilder"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics\"\n", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/a/B"},  // the last counts
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/a"},
      {"XDG_PICTURES_DIR=\"relative/dir\"\n", std::nullopt},  // neither $HOME/ nor absolute
      {"XDG_PICTURES_DIR=$HOME/Bilder\n", std::nullopt},      // no quotes
      {"XDG_PICTURES_DIR=\"$HOMEX/Bilder\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", std::nullopt},
      {"#XDG_PICTURES_DIR=\"/srv/pics\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PicturesDirSetting(c.text, "/home/a"), c.dir) << c.text;
}

// A home folder in a temporary folder, with the environment that names it.
struct Home {
  test::TempDir dir;
  // The two paths are built from dir, so dir has to stay declared before them: members are
  // initialized in the order of declaration.
  std::filesystem::path home = dir.Path() / "home";
  std::filesystem::path drive = dir.Path() / "drive";
  Home() {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(drive);
  }
  void UserDirs(const std::string& text) {
    std::filesystem::create_directories(home / ".config");
    std::ofstream(home / ".config/user-dirs.dirs") << text;
  }
};

// Looks names up in `env`.
std::function<const char*(const char*)> In(const std::map<std::string, std::string>& env) {
  // The map is held by reference, so it must outlive the returned function. In return, entries the
  // test adds later are seen.
  return [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    // A name that is not set gives null, as getenv does, which keeps it apart from one set to an
    // empty text.
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

// Each step adds a source that ranks above the ones before it, so the expected folder changes
// while the lower ones still exist.
TEST(PicturesDir, TheFirstFolderOfUserDirsEnvironmentPicturesAndTheDrive) {
  Home h;
  std::map<std::string, std::string> env{{"HOME", h.home.string()}};
  EXPECT_EQ(PicturesDir(h.drive, In(env)), h.drive) << "nothing else: the drive's folder";

  std::filesystem::create_directories(h.home / "Pictures");
  EXPECT_EQ(PicturesDir(h.drive, In(env)), h.home / "Pictures");

  std::filesystem::create_directories(h.dir.Path() / "env");
  env["XDG_PICTURES_DIR"] = (h.dir.Path() / "env").string();
  EXPECT_EQ(PicturesDir(h.drive, In(env)), h.dir.Path() / "env");

  h.UserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // The setting is there, but $HOME/Bilder is not, so the search goes on to the environment until
  // the folder is made.
  EXPECT_EQ(PicturesDir(h.drive, In(env)), h.dir.Path() / "env") << "the file names a missing folder";
  std::filesystem::create_directories(h.home / "Bilder");
  EXPECT_EQ(PicturesDir(h.drive, In(env)), h.home / "Bilder") << "the file wins over the environment";

  std::filesystem::create_directories(h.dir.Path() / "config");
  // The new config folder is empty. The file under .config still names Bilder, which exists, but
  // it is no longer looked at, and the environment's folder is next in line.
  env["XDG_CONFIG_HOME"] = (h.dir.Path() / "config").string();
  EXPECT_EQ(PicturesDir(h.drive, In(env)), h.dir.Path() / "env") << "the file is read from XDG_CONFIG_HOME";
}

TEST(PicturesDir, ARelativeDriveIsMadeAbsoluteAndARelativeSettingIsNotTaken) {
  Home h;
  // Both settings are relative and would depend on the folder the program was started in. They are
  // passed over, which leaves the drive's folder, itself made absolute.
  std::map<std::string, std::string> env{{"HOME", "relative-home"}, {"XDG_PICTURES_DIR", "pics"}};
  const std::filesystem::path dir = PicturesDir("drive", In(env));
  EXPECT_TRUE(dir.is_absolute()) << dir;
  EXPECT_EQ(dir.filename(), "drive");
}

TEST(FreeScreenshotName, AFolderThatMayNotBeSearchedStillGivesANameThere) {
  // The name is then written and the failure told; looking it up must not end the game.
  test::TempDir dir;
  const std::filesystem::path shut = dir.Path() / "shut";
  std::filesystem::create_directory(shut);
  // Without search permission even asking whether a name exists in the folder is an error, not a
  // plain no.
  std::filesystem::permissions(shut, std::filesystem::perms::none);
  const std::string result = test::InChild(
      [&] {
        return FreeScreenshotName(shut, {".png", "-320x200.png"}).parent_path().string();
      },
      true);
  // The owner gets access again, so that the folder can be opened when the temporary folder is
  // cleared away.
  std::filesystem::permissions(shut, std::filesystem::perms::owner_all);
  EXPECT_EQ(result, shut.string());
}

}  // namespace
}  // namespace ragy
