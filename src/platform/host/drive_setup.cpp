// The set-up of a new drive: the seed's folder and file, built aside and renamed into place.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/control.h"
#include "platform/host/drive.h"

namespace ragy {
namespace {

// What a folder under construction is called while it is built: ".NAME.new-XXXXXX".
std::string AsidePrefix(std::string_view name) { return "." + std::string(name) + ".new-"; }

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// A fresh file system's own folder, which its mount point always holds.
constexpr std::string_view kLostAndFound = "lost+found";

struct Entry {
  std::string name;
  struct stat st;
};

// Calls `each` with the entries of the folder `name` of `parent` whose names begin with `prefix`,
// each with its kind (from lstat), never through a link, until `each` gives false; `folder` is
// the folder's descriptor. False when the folder cannot be listed or `each` stopped. Only the
// entry at hand is held, so a folder of any size (a home folder above the drive) costs no more
// memory than a small one, and no more time than its first entry that settles the question.
// With `skipVanished` an entry that is gone by the time it is looked at is passed over.
bool EachEntry(int parent, const std::string& name, Fd& folder, std::string_view prefix,
               const std::function<bool(const Entry&)>& each, bool skipVanished = false) {
  folder = Fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Valid()) return false;
  Fd listing(::dup(folder.Get()));
  DIR* dir = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
  if (!dir) return false;
  listing.Release();
  bool listed = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n == "." || n == ".." || n.substr(0, prefix.size()) != prefix) continue;
    Entry e{std::string(n), {}};
    if (::fstatat(folder.Get(), entry->d_name, &e.st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (skipVanished && errno == ENOENT) continue;
      listed = false;
      break;
    }
    if (!each(e)) {
      listed = false;
      break;
    }
  }
  ::closedir(dir);
  return listed;
}

// Every entry of the folder `name` of `parent`, as EachEntry gives them; for a folder this run
// made itself.
bool ListFolder(int parent, const std::string& name, Fd& folder, std::vector<Entry>& entries) {
  return EachEntry(parent, name, folder, "", [&](const Entry& e) {
    entries.push_back(e);
    return true;
  });
}

// What a set-up judged to be leftovers, to be removed as it was judged: a folder's entries
// first, and nothing that has been put in a judged name's place since.
struct Judged {
  std::string name;
  dev_t dev;
  ino_t ino;
  bool folder;
  std::vector<Judged> inside;
};

bool Same(const struct stat& st, const Judged& j) { return st.st_dev == j.dev && st.st_ino == j.ino; }

Judged JudgedEntry(const Entry& e) {
  return Judged{e.name, e.st.st_dev, e.st.st_ino, S_ISDIR(e.st.st_mode), {}};
}

// Whether a live writer holds the file `name` of `folder`, as a rewrite holds the table's lock and
// the temporary file it is writing: an flock on it that cannot be had at once. One that cannot
// be opened to tell counts as held.
bool HeldByAWriter(int folder, const std::string& name) {
  const Fd file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return !file.Valid() || ::flock(file.Get(), LOCK_SH | LOCK_NB) != 0;
}

// How a set-up looks at the drive: first without the drive's lock, only to tell whether to take
// it, where what a live set-up is making (files it holds, names that go while it works) leads to
// the lock; then under it, where anything held or changing keeps the drive as it stands.
enum class Look { kFirst, kUnderLock };

// Whether the folder `name` of `parent` holds nothing but the files that writing the seed's
// file leaves on its way: its lock, its temporary files and, with `fileToo`, the file itself,
// under the lock none of them held by a live writer. Into `judged` when it does.
bool OnlyWritingLeftovers(int parent, const std::string& name, const DriveSeed& seed, bool fileToo,
                          Judged& judged, Look look = Look::kUnderLock) {
  judged = Judged{name, 0, 0, true, {}};
  const bool first = look == Look::kFirst;
  Fd folder;
  const bool only = EachEntry(
      parent, name, folder, "",
      [&](const Entry& e) {
        const bool leftover = S_ISREG(e.st.st_mode) && (e.name == LockName(seed.file) ||
                                                        StartsWith(e.name, TemporaryPrefix(seed.file)) ||
                                                        (fileToo && e.name == seed.file));
        // A writer that takes only the table's lock (an older release) may be on its way to a rename.
        if (!leftover || (!first && HeldByAWriter(folder.Get(), e.name))) return false;
        judged.inside.push_back(JudgedEntry(e));
        return true;
      },
      first);
  if (first && !folder.Valid() && errno == ENOENT) return true;  // renamed or removed meanwhile
  struct stat st {};
  if (!only || ::fstat(folder.Get(), &st) != 0) return false;
  judged.dev = st.st_dev;
  judged.ino = st.st_ino;
  return true;
}

// Whether the root holds nothing but what a set-up that failed or was killed leaves: the seed's
// folder without its file, and folders built aside that were never renamed into place. An
// empty root holds nothing at all, nor does one that holds only a file system's lost+found,
// which stays. What is to be removed goes into `judged`.
bool OnlySetUpLeftovers(int root, const DriveSeed& seed, std::vector<Judged>& judged, Look look) {
  Fd folder;
  return EachEntry(
      root, ".", folder, "",
      [&](const Entry& e) {
        if (!S_ISDIR(e.st.st_mode)) return false;
        if (e.name == kLostAndFound) return true;
        Judged j;
        if (e.name == seed.folder) {
          if (!OnlyWritingLeftovers(folder.Get(), seed.folder, seed, false, j, look)) return false;
        } else if (!StartsWith(e.name, AsidePrefix(seed.folder)) ||
                   !OnlyWritingLeftovers(folder.Get(), e.name, seed, true, j, look)) {
          return false;
        }
        judged.push_back(std::move(j));
        return true;
      },
      look == Look::kFirst);
}

// Removes what was judged, entry by entry, and only while each name still stands for what was
// judged: a file put in a judged folder since keeps that folder, and its own name, in place.
// With `keepFolder` a judged folder is emptied of what was judged and itself kept.
void RemoveJudged(int parent, const Judged& judged, bool keepFolder = false) {
  struct stat st {};
  if (::fstatat(parent, judged.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !Same(st, judged)) return;
  if (!judged.folder) {
    ::unlinkat(parent, judged.name.c_str(), 0);
    return;
  }
  Fd folder(::openat(parent, judged.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Valid() || ::fstat(folder.Get(), &st) != 0 || !Same(st, judged)) return;
  for (const Judged& inner : judged.inside) RemoveJudged(folder.Get(), inner);
  if (!keepFolder)
    ::unlinkat(parent, judged.name.c_str(), AT_REMOVEDIR);  // fails, as it should, when not empty
}

// Removes the folder `name` of `parent` and what it holds; links are removed, never followed.
// Only for a folder that this run made itself.
void RemoveTree(int parent, const std::string& name) {
  Fd folder;
  std::vector<Entry> entries;
  ListFolder(parent, name, folder, entries);
  for (const Entry& e : entries) {
    if (S_ISDIR(e.st.st_mode)) {
      RemoveTree(folder.Get(), e.name);
    } else {
      ::unlinkat(folder.Get(), e.name.c_str(), 0);
    }
  }
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Removes the folders of `parent` named `prefix`... that killed set-ups left: a set-up holds an
// flock on the folder it builds until it is placed, so one that no run holds is a dead run's.
// `depth` 1 is a folder built for the seed's folder, 2 one built for a whole drive, which
// holds the seed's folder.
void RemoveDeadAsides(int parent, const std::string& prefix, const DriveSeed& seed, int depth) {
  Fd folder;
  std::vector<std::string> names;
  EachEntry(parent, ".", folder, prefix, [&](const Entry& e) {
    if (S_ISDIR(e.st.st_mode) && e.name.size() > prefix.size()) names.push_back(e.name);
    return true;
  });
  for (const std::string& name : names) {
    Fd aside(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!aside.Valid() || ::flock(aside.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    Judged judged;
    if (depth == 1) {
      if (OnlyWritingLeftovers(folder.Get(), name, seed, true, judged)) RemoveJudged(folder.Get(), judged);
      continue;
    }
    // A whole drive built aside holds the seed's folder and nothing else, or nothing yet.
    Fd inner;
    std::size_t entries = 0;
    if (!EachEntry(folder.Get(), name, inner, "", [&](const Entry& e) {
          return ++entries == 1 && e.name == seed.folder &&
                 OnlyWritingLeftovers(aside.Get(), seed.folder, seed, true, judged);
        })) {
      continue;
    }
    if (entries == 1) RemoveJudged(aside.Get(), judged);
    ::unlinkat(folder.Get(), name.c_str(), AT_REMOVEDIR);
  }
}

// Creates `leaf` in `folder` with `bytes` unless a file of that name is already there.
void CreateFile(const Fd& folder, const std::string& leaf, const std::string& bytes,
                const RewriteOptions& options) {
  RewriteInFolder(
      folder, leaf,
      [&](ByteSource* current) -> std::optional<std::string> {
        if (current) return std::nullopt;  // another run was first
        return bytes;
      },
      options);
}

void Flush(int folder, const RewriteOptions& options) {
  Fd dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) options.sync ? options.sync(dir.Get()) : ::fsync(dir.Get());
}

}  // namespace

Fd Drive::LockDrive(const std::function<bool()>& whileLocked) const {
  Fd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) return root;
  try {
    LockExclusively(root.Get(), whileLocked);
  } catch (const PlatformError&) {
    // A file system whose exclusive locks need a file open for writing (NFS, where flock is a
    // byte-range lock) cannot lock a folder: the change goes on without the drive's lock, under
    // the table's own, rather than never.
  }
  return root;
}

void Drive::CreateIfMissing(const DriveSeed& seed, const std::function<bool()>& whileLocked) {
  // Each turn either finds the root as it stands or builds it; a root that another run puts in
  // place meanwhile is looked at again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    struct stat st {};
    if (::lstat(root_.c_str(), &st) == 0) {
      if (::stat(root_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) SetUpInPlace(seed, whileLocked);
      RemoveDeadAsidesOfRoot(seed);
      return;
    }
    if (errno != ENOENT) return;  // the checks at start and the game report what is wrong
    if (BuildAside(seed)) {
      RemoveDeadAsidesOfRoot(seed);
      return;
    }
  }
  throw PlatformError{kAccessError};  // the root keeps changing under us: never taken as made
}

void Drive::RemoveDeadAsidesOfRoot(const DriveSeed& seed) const {
  Fd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.Valid()) RemoveDeadAsides(root.Get(), AsidePrefix(seed.folder), seed, 1);
  std::filesystem::path parent = root_.parent_path();
  if (parent.empty()) parent = ".";
  Fd above(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (above.Valid()) RemoveDeadAsides(above.Get(), AsidePrefix(root_.filename().string()), seed, 2);
}

bool Drive::BuildAside(const DriveSeed& seed) {
  std::error_code ec;
  std::filesystem::path parent = root_.parent_path();
  if (parent.empty()) parent = ".";
  std::filesystem::create_directories(parent, ec);
  if (ec) FailWrite(ec.value());
  Fd folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) FailWrite(errno);
  return PlaceFolder(folder, root_.filename().string(), seed.folder, seed);
}

void Drive::SetUpInPlace(const DriveSeed& seed, const std::function<bool()>& whileLocked) {
  // A root that cannot be listed counts as holding something.
  Fd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) return;
  // A first look without the lock: a drive in use is left alone without waiting for anyone.
  std::vector<Judged> judged;
  if (!OnlySetUpLeftovers(root.Get(), seed, judged, Look::kFirst)) return;
  Step(SetUpStep::kLooked);
  // Judged again under the drive's lock, which every rewrite holds: two runs that start at once
  // on one root take turns, and the second finds the drive that the first made; a table
  // written meanwhile by a game that ends is seen, and kept.
  const Fd lock = LockDrive(whileLocked);
  if (!lock.Valid()) return;
  judged.clear();
  if (!OnlySetUpLeftovers(root.Get(), seed, judged, Look::kUnderLock)) return;
  Step(SetUpStep::kJudged);
  // The new folder is built before anything is cleared, and the seed's folder, emptied of what
  // was judged, stays until the new one is renamed over it: a game in play that writes its
  // result after this run is killed at any step still finds its table's folder.
  PlaceFolder(root, seed.folder, "", seed, [&] {
    for (const Judged& j : judged) RemoveJudged(root.Get(), j, j.name == seed.folder);
    Step(SetUpStep::kCleared);
  });
}

bool Drive::PlaceFolder(const Fd& parent, const std::string& name, const std::string& inner,
                        const DriveSeed& seed, const std::function<void()>& beforePlacing) {
  const int at = parent.Get();
  std::string aside;
  // The folder is held (flock) from the moment it is made until it is placed or removed, so
  // that another run's clean-up of dead runs' folders leaves it alone; one that such a clean-up
  // took in the moment between is made again.
  Fd held;
  for (int attempt = 0; aside.empty(); ++attempt) {
    const std::string candidate = AsidePrefix(name) + RandomSuffix();
    if (::mkdirat(at, candidate.c_str(), 0777) == 0) {
      held = Fd(::openat(at, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (held.Valid() && ::flock(held.Get(), LOCK_EX | LOCK_NB) == 0) {
        aside = candidate;
      } else if (attempt >= 100) {
        FailWrite(errno);
      }
    } else if (errno != EEXIST || attempt >= 100) {
      FailWrite(errno);
    }
  }
  bool placed = false;
  try {
    Step(SetUpStep::kFolderMade);
    Fd folder(::openat(at, aside.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) FailWrite(errno);
    if (!inner.empty()) {
      if (::mkdirat(folder.Get(), inner.c_str(), 0777) != 0) FailWrite(errno);
      folder = Fd(::openat(folder.Get(), inner.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!folder.Valid()) FailWrite(errno);
    }
    CreateFile(folder, seed.file, seed.bytes, rewrite_);
    if (beforePlacing) beforePlacing();
    // An empty folder at `name` is replaced, one that holds something (most likely the drive
    // that another run made meanwhile) is not.
    if (::renameat(at, aside.c_str(), at, name.c_str()) == 0) {
      placed = true;
    } else if (errno != EEXIST && errno != ENOTEMPTY) {
      FailWrite(errno);
    }
  } catch (...) {
    RemoveTree(at, aside);
    throw;
  }
  if (!placed) {
    RemoveTree(at, aside);
    return false;
  }
  Step(SetUpStep::kPlaced);
  // The new name is made durable, as a rewrite's is.
  Flush(at, rewrite_);
  return true;
}

}  // namespace ragy
