#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/byte_source.h"
#include "platform/host/drive_files.h"
#include "platform/host/fd.h"
#include "platform/host/file_rewrite.h"

namespace ragy {

// The game's drive in a folder of the host: drive paths such as \basic\ragy map under a host
// directory, and never reach outside it. Failures throw PlatformError with the game's error texts.
class Drive : public DriveFiles {
 public:
  // `root` is taken as Normalised gives it; `start` is the current directory at start, as
  // folder names below the root.
  Drive(std::filesystem::path root, std::vector<std::string> start);

  // The drive directory with ".", ".." and trailing slashes resolved by name, as the shell's
  // cd does: "/tmp/nd/", "/tmp/nd/." and "/tmp/x/../nd" are all "/tmp/nd".
  static std::filesystem::path Normalised(const std::filesystem::path& dir);
  // Splits a drive path given on the command line (\ or / between names; empty parts and "."
  // dropped, ".." up one folder); std::nullopt when it climbs above the root.
  static std::optional<std::vector<std::string>> ParseStartDir(std::string_view path);

  // Checks at start. Whether the drive directory can be a drive, or does not exist yet; false
  // with `error` set to why not (a file, a folder that cannot be entered).
  bool RootUsable(std::string& error) const;
  // A drive directory that does not exist yet, is empty, or holds only what a set-up that failed
  // or was killed leaves, is set up with the seed's file. The seed's folder is built aside and
  // renamed into place whole, so a drive is never left half made. The set-up is judged and made
  // under the drive's lock, taken only when a set-up looks needed; while another run holds it,
  // `whileLocked` is called as RewriteFile calls it. Folders that killed set-ups left aside are
  // removed.
  void CreateIfMissing(const DriveSeed& seed, const std::function<bool()>& whileLocked = nullptr);
  // Whether the start directory can be the current directory; false with `error` set to why
  // not. The seed's own folder is not checked: its faults are the game's to report when it
  // gets there.
  bool StartDirUsable(const DriveSeed& seed, std::string& error) const;
  // Whether nothing that can be seen at start stands in the way of keeping a result in the
  // seed's file: the folders, the file and the lock beside it, and the file's content as the
  // seed's `readable` judges it; false with `error` set to why, in the game's error text
  // ("\basic\ragy: File not found").
  bool ResultCanBeKept(const DriveSeed& seed, std::string& error) const;

  // Sets a table that cannot be read aside and lays the seed's first table in its place, under
  // the drive's lock: the seed's file, when the seed's `readable` still finds it unreadable, is
  // renamed beside itself to a free name (".damaged", then ".damaged-2", ...), never removed;
  // a missing file is only laid down. `aside` is the host path it now has, empty when nothing
  // was set aside (the file was missing, or readable by then: then nothing is changed). False
  // with `error` set to why, for a file that is no plain file or a folder that may not be
  // written.
  bool SetAsideTable(const DriveSeed& seed, std::filesystem::path& aside, std::string& error,
                     const std::function<bool()>& whileLocked = nullptr);

  void ChangeDirectory(std::string_view path) override;
  using DriveFiles::ReadFile;
  void ReadFile(std::string_view name, const std::function<void(ByteSource&)>& read) override;
  // As RewriteInFolder does it, under the drive's lock: through a temporary file renamed over
  // it. `whileLocked` as RewriteOptions has it.
  void RewriteFile(std::string_view name, const RewriteContent& content,
                   const std::function<bool()>& whileLocked = nullptr) override;
  // Called at each step of every rewrite, the set-up's own included; for tests that hold a
  // rewrite up.
  void SetRewriteHook(RewriteHook hook) { rewrite_.hook = std::move(hook); }
  // Flushes to disk in every rewrite and set-up in place of fsync; for tests that watch them.
  void SetSync(std::function<int(int)> sync) { rewrite_.sync = std::move(sync); }
  // The steps of a set-up beyond those of the rewrite that writes its file: the root judged to
  // need one at a first look, judged again under the drive's lock, the folder made aside, what
  // a set-up that failed left in the root removed (the seed's folder emptied, not removed), and
  // the folder renamed into place.
  enum class SetUpStep { kLooked, kJudged, kFolderMade, kCleared, kPlaced };
  // Called at each of them; for tests that stop a set-up there.
  void SetSetUpHook(std::function<void(SetUpStep)> hook) { setUpHook_ = std::move(hook); }

  // Runs `work` on the drive folder (opened, invalid when it cannot be) under the drive's
  // lock, for a file of the drive folder's own beside the game's folders; `whileLocked` as
  // RewriteFile has it (a PlatformError from it goes on without the lock).
  // Within a rewrite of this drive, whose content is judged under the lock, the lock is this
  // run's already: `work` runs at once.
  void UnderDriveLock(const std::function<void(const Fd& root)>& work,
                      const std::function<bool()>& whileLocked = nullptr) const;
  // The host path of the file `name` of the current directory, below the root ("basic/ragy").
  std::string RelativePathOf(std::string_view name) const;

  const std::filesystem::path& RootPath() const { return root_; }
  // The tests' probe, which reads the current directory; the program itself never needs to.
  friend struct DriveProbe;

  // The temporary files of a rewrite of `name` are called ".<name>.tmp-XXXXXX"; those left by
  // a run that was killed are removed by the next rewrite.
  static std::string TemporaryPrefix(std::string_view name) { return ragy::TemporaryPrefix(name); }

 private:
  // Builds a drive beside the missing root and renames it into place; false when something
  // took the root's place meanwhile.
  bool BuildAside(const DriveSeed& seed);
  // Sets up a root that holds nothing but what a failed set-up leaves.
  void SetUpInPlace(const DriveSeed& seed, const std::function<bool()>& whileLocked);
  // Removes the folders that killed set-ups left in the root and beside it.
  void RemoveDeadAsidesOfRoot(const DriveSeed& seed) const;
  // The drive's one lock, held while the descriptor is open: an exclusive flock on the drive
  // folder itself, which every change of the drive (a rewrite, a set-up, a table set aside)
  // holds while it judges and makes it. Invalid when the folder cannot be opened (missing, or
  // one this user may not list: no set-up of this user's can judge it either).
  Fd LockDrive(const std::function<bool()>& whileLocked) const;
  // Makes the folder `name` of `parent` with the seed's file in it, under a temporary name
  // beside it, and renames it into place; false when something else stands at `name` by then.
  // `inner` is the seed's folder to make inside it first, or ""; `beforePlacing` is called once
  // it is built, before the rename.
  bool PlaceFolder(const Fd& parent, const std::string& name, const std::string& inner, const DriveSeed& seed,
                   const std::function<void()>& beforePlacing = nullptr);
  void Step(SetUpStep step) const {
    if (setUpHook_) setUpHook_(step);
  }

  std::filesystem::path root_;
  std::vector<std::string> current_;
  RewriteOptions rewrite_;
  std::function<void(SetUpStep)> setUpHook_;
  mutable bool rewriting_ = false;  // the drive's lock is held by this run's rewrite
};

// The warning to a player whose result will have nowhere to go: `problem` as ResultCanBeKept gives it.
inline std::string ResultNotice(const std::string& problem) {
  return "this game's result cannot be kept: " + problem;
}
// The same as a notice in the window, in English and Hungarian.
inline std::string ResultNoticeInBoth(const std::string& problem) {
  return "This game's result cannot be kept: " + problem +
         "\nA j\u00e1t\u00e9k eredm\u00e9nye nem menthet\u0151: " + problem;
}

}  // namespace ragy
