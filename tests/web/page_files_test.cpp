// The page's own files (src/platform/web/web_files.js) under node, through the C library as the
// drive calls them: each case runs on a fresh folder and gives 0 or the call's -errno.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

// Far below the negated errno values, so it cannot be mistaken for one.
constexpr int kWrong = -100000;  // a call that succeeded with the wrong result

// Takes the call's return directly, before another call can change errno. Descriptors, offsets and
// counts of a successful call all become 0.
int Result(long r) { return r < 0 ? -errno : 0; }

// Creates or replaces the file by default; other flags can append instead. Only a failed open
// gives -errno, while a short or failed write gives kWrong.
int Write(const std::string& path, const std::string& bytes, int flags = O_WRONLY | O_CREAT | O_TRUNC) {
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return -errno;
  const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return whole ? 0 : kWrong;
}

// The file's bytes, or "!errno".
std::string Read(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return "!" + std::to_string(errno);
  std::string bytes;
  char buf[3];  // small, so that a read stops in the middle
  // "abcde" arrives as reads of 3, 2 and 0 bytes. A failing read ends the loop too and leaves the
  // bytes read so far.
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

int Expect(bool ok) { return ok ? 0 : kWrong; }

// The first result that is not 0: the steps of a case, run in their order.
int First(std::initializer_list<int> results) {
  // A braced list is evaluated from left to right and completely before the call, so later steps
  // still run after one has failed; only the result stops at the first failure.
  for (const int r : results) {
    if (r != 0) return r;
  }
  return 0;
}

// A failure other than ENOENT, such as ENOTDIR, counts as wrong. errno is looked at only once stat
// has failed.
int Missing(const std::string& path) {
  struct stat st {};
  return Expect(::stat(path.c_str(), &st) != 0 && errno == ENOENT);
}

// Gives names with their kinds, or a single "!errno" entry when the folder cannot be opened. Being
// a set, it says nothing about the order in which the names came.
std::set<std::string> Listing(const std::string& path) {
  std::set<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return {"!" + std::to_string(errno)};
  while (const dirent* entry = ::readdir(dir)) {
    // The slash makes a comparison check d_type as well, so "." and ".." appear as "./" and "../".
    names.insert(std::string(entry->d_name) + (entry->d_type == DT_DIR ? "/" : ""));
  }
  ::closedir(dir);
  return names;
}

// A case passes only when run gives exactly want, so a case about an error has to hand on the code
// of the failing call itself.
struct Case {
  const char* what;
  std::function<int(const std::string& d)> run;  // d: the case's folder, holding f ("abc"), sub/ and sub/g
  int want;
};

const std::vector<Case> kCases = {
    {"O_CREAT|O_EXCL makes a new file",
     [](const std::string& d) {
       return Result(::open((d + "/new").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
     },
     0},
    {"O_CREAT|O_EXCL on a file there",
     [](const std::string& d) {
       return Result(::open((d + "/f").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
     },
     -EEXIST},
    {"O_CREAT|O_EXCL on a folder there",
     [](const std::string& d) {
       // Only read access is asked for, so the refusal has to come from O_EXCL and not from
       // opening a folder for writing.
       return Result(::open((d + "/sub").c_str(), O_RDONLY | O_CREAT | O_EXCL, 0666));
     },
     -EEXIST},
    {"O_CREAT without O_EXCL opens the file there and keeps it",
     [](const std::string& d) {
       // O_TRUNC is left out on purpose: with it the file would be emptied and the check of its
       // bytes would fail.
       const int fd = ::open((d + "/f").c_str(), O_RDWR | O_CREAT, 0666);
       if (fd < 0) return -errno;
       ::close(fd);
       return Expect(Read(d + "/f") == "abc");
     },
     0},
    {"a missing file", [](const std::string& d) { return Result(::open((d + "/none").c_str(), O_RDONLY)); },
     -ENOENT},
    {"a file in a missing folder",
     [](const std::string& d) { return Result(::open((d + "/none/f").c_str(), O_RDWR | O_CREAT, 0666)); },
     -ENOENT},
    {"a file below a file",
     [](const std::string& d) { return Result(::open((d + "/f/x").c_str(), O_RDONLY)); }, -ENOTDIR},
    {"a file named as a folder",
     [](const std::string& d) { return Result(::open((d + "/f/").c_str(), O_RDONLY)); }, -ENOTDIR},
    {"O_DIRECTORY on a file",
     [](const std::string& d) { return Result(::open((d + "/f").c_str(), O_RDONLY | O_DIRECTORY)); },
     -ENOTDIR},
    {"O_DIRECTORY|O_NOFOLLOW on a folder",
     [](const std::string& d) {
       // O_NOFOLLOW refuses a symbolic link as the last part of the path; sub is a real folder, so
       // both flags let it pass.
       return Result(::open((d + "/sub").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
     },
     0},
    {"a folder opened for writing",
     [](const std::string& d) { return Result(::open((d + "/sub").c_str(), O_WRONLY)); }, -EISDIR},
    {"O_TRUNC empties the file",
     [](const std::string& d) {
       // Write's default flags include O_TRUNC, so writing no bytes still has to cut "abc" down to
       // nothing.
       return First({Write(d + "/f", ""), Expect(Read(d + "/f").empty())});
     },
     0},
    {"O_APPEND writes at the end",
     [](const std::string& d) {
       // A new descriptor starts at position 0, so without O_APPEND the two bytes would give "dec"
       // instead of "abcde".
       return First({Write(d + "/f", "de", O_WRONLY | O_APPEND), Expect(Read(d + "/f") == "abcde")});
     },
     0},
    {"a write past the end leaves zeros between",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_WRONLY);
       // The file ends at 3, so writing at 5 leaves bytes 3 and 4 as a gap and makes the size 6.
       if (fd < 0 || ::lseek(fd, 5, SEEK_SET) != 5 || ::write(fd, "z", 1) != 1) return kWrong;
       ::close(fd);
       // The length is given because a string built from the literal alone would stop at the first
       // zero byte.
       return Expect(Read(d + "/f") == std::string("abc\0\0z", 6));
     },
     0},
    {"lseek from the end, and reading there",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_RDONLY);
       char c = 0;
       // One before the end of three bytes is position 2. The second read stands at the end and
       // has to give 0, not an error.
       const bool ok =
           ::lseek(fd, -1, SEEK_END) == 2 && ::read(fd, &c, 1) == 1 && c == 'c' && ::read(fd, &c, 1) == 0;
       ::close(fd);
       return Expect(ok);
     },
     0},
    {"lseek before the start",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_RDONLY);
       // The result is taken before close, which could change errno.
       const int r = Result(::lseek(fd, -1, SEEK_SET));
       ::close(fd);
       return r;
     },
     -EINVAL},
    {"writing a file opened for reading",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_RDONLY);
       // Write access is missing on the descriptor, not on the file, hence EBADF and not EACCES.
       const int r = Result(::write(fd, "x", 1));
       ::close(fd);
       return r;
     },
     -EBADF},
    {"dup shares the position",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_RDONLY);
       const int other = ::dup(fd);
       char c = 0;
       // fd takes "a" and other then takes "b", which shows one position behind both descriptors.
       const bool ok = other > fd && ::read(fd, &c, 1) == 1 && ::read(other, &c, 1) == 1 && c == 'b';
       ::close(fd);
       // Closing one descriptor must not close the file for the other, which goes on with "c".
       const bool still = ::read(other, &c, 1) == 1 && c == 'c';
       ::close(other);
       return Expect(ok && still);
     },
     0},
    {"fcntl F_DUPFD gives a descriptor at or above the one asked",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_RDONLY);
       // F_DUPFD gives the lowest free number that is not below its argument.
       const int other = ::fcntl(fd, F_DUPFD, 50);
       // F_GETFL may report further flags, so the mask leaves only the access mode to compare.
       const bool ok = other >= 50 && (::fcntl(other, F_GETFL) & O_ACCMODE) == O_RDONLY;
       ::close(fd);
       ::close(other);
       return Expect(ok);
     },
     0},
    {"a closed descriptor", [](const std::string&) { return Result(::close(40)); }, -EBADF},
    {"stat of a file and of a folder",
     [](const std::string& d) {
       struct stat st {
       }, folder{};
       if (::stat((d + "/f").c_str(), &st) != 0 || ::lstat((d + "/sub").c_str(), &folder) != 0) return -errno;
       // The file was made with mode 0666, so this also requires that no umask took bits away. The
       // differing inode numbers show that file and folder are told apart.
       return Expect(S_ISREG(st.st_mode) && st.st_size == 3 && (st.st_mode & 0777) == 0666 &&
                     S_ISDIR(folder.st_mode) && st.st_ino != folder.st_ino && st.st_uid == ::geteuid());
     },
     0},
    {"fstatat from a folder's descriptor, fstat of the file",
     [](const std::string& d) {
       // An O_PATH descriptor cannot read the folder; it serves as the starting point for the
       // calls that take a relative name.
       const int folder = ::open(d.c_str(), O_PATH | O_DIRECTORY);
       struct stat at {
       }, st{};
       const int fd = ::openat(folder, "sub/g", O_RDONLY);
       // The same file is reached by name and by descriptor, so the inode numbers must agree; size
       // 1 is the "g" that main wrote.
       const bool ok = ::fstatat(folder, "sub/g", &at, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &st) == 0 &&
                       at.st_ino == st.st_ino && st.st_size == 1;
       ::close(fd);
       ::close(folder);
       return Expect(ok);
     },
     0},
    {"fstatat of a missing name",
     [](const std::string& d) {
       struct stat st {};
       return Result(::fstatat(AT_FDCWD, (d + "/none").c_str(), &st, AT_SYMLINK_NOFOLLOW));
     },
     -ENOENT},
    {"mkdir where a folder is",
     [](const std::string& d) { return Result(::mkdir((d + "/sub").c_str(), 0777)); }, -EEXIST},
    {"mkdir where a file is", [](const std::string& d) { return Result(::mkdir((d + "/f").c_str(), 0777)); },
     -EEXIST},
    {"mkdir in a missing folder",
     [](const std::string& d) { return Result(::mkdir((d + "/a/b").c_str(), 0777)); }, -ENOENT},
    {"mkdirat, then a file in it",
     [](const std::string& d) {
       const int folder = ::open(d.c_str(), O_PATH | O_DIRECTORY);
       // The slash after the new folder's name is allowed, and the write below shows that the
       // folder is then found under the plain name.
       const int r = Result(::mkdirat(folder, "new/", 0777));
       ::close(folder);
       return First({r, Write(d + "/new/h", "h"), Expect(Read(d + "/new/h") == "h")});
     },
     0},
    {"unlink of a folder", [](const std::string& d) { return Result(::unlink((d + "/sub").c_str())); },
     -EISDIR},
    {"rmdir of a file", [](const std::string& d) { return Result(::rmdir((d + "/f").c_str())); }, -ENOTDIR},
    {"rmdir of a folder that holds a file",
     [](const std::string& d) { return Result(::rmdir((d + "/sub").c_str())); }, -ENOTEMPTY},
    {"rmdir of a missing folder", [](const std::string& d) { return Result(::rmdir((d + "/none").c_str())); },
     -ENOENT},
    {"unlinkat of an emptied folder",
     [](const std::string& d) {
       const int folder = ::open(d.c_str(), O_PATH | O_DIRECTORY);
       // The file has to go first, since AT_REMOVEDIR acts like rmdir and refuses a folder that
       // still holds something.
       const int r =
           First({Result(::unlinkat(folder, "sub/g", 0)), Result(::unlinkat(folder, "sub", AT_REMOVEDIR))});
       ::close(folder);
       return First({r, Missing(d + "/sub")});
     },
     0},
    {"a file unlinked while open is still read and written there",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_RDWR);
       if (::unlink((d + "/f").c_str()) != 0) return -errno;
       char buf[4] = {};
       // Reading leaves the position at 3, so "d" lands behind "abc" and the size checked below
       // becomes 4. The fourth byte of buf stays zero and ends the string.
       const bool ok = ::read(fd, buf, 3) == 3 && std::string(buf) == "abc" && ::write(fd, "d", 1) == 1;
       struct stat st {};
       const bool sized = ::fstat(fd, &st) == 0 && st.st_size == 4;
       ::close(fd);
       // The listing is taken after the close and must hold no leftover name for the file that
       // lived on while open.
       return First({Missing(d + "/f"),
                     Expect(ok && sized && Listing(d) == std::set<std::string>{"./", "../", "sub/"})});
     },
     0},
    {"rename over a file replaces it",
     [](const std::string& d) {
       return First({Write(d + "/t", "new"), Result(::rename((d + "/t").c_str(), (d + "/f").c_str())),
                     Expect(Read(d + "/f") == "new"), Missing(d + "/t")});
     },
     0},
    {"a file open at a rename keeps what it read",
     [](const std::string& d) {
       // The descriptor belongs to the old file, not to the name f, so it still has to read "abc"
       // after the name has passed to the new one.
       const int fd = ::open((d + "/f").c_str(), O_RDONLY);
       const int r =
           First({Write(d + "/t", "new"), Result(::rename((d + "/t").c_str(), (d + "/f").c_str()))});
       char buf[4] = {};
       const bool ok = ::read(fd, buf, 3) == 3 && std::string(buf) == "abc";
       ::close(fd);
       return First({r, Expect(ok)});
     },
     0},
    {"rename of a folder, with what it holds",
     [](const std::string& d) {
       return First({Result(::rename((d + "/sub").c_str(), (d + "/moved").c_str())),
                     Expect(Read(d + "/moved/g") == "g"), Missing(d + "/sub")});
     },
     0},
    {"rename of a folder over an empty one",
     [](const std::string& d) {
       // A folder may take the place of another only while that one is empty; what it holds must
       // then be found under the new name.
       return First({Result(::mkdir((d + "/empty").c_str(), 0777)),
                     Result(::rename((d + "/sub").c_str(), (d + "/empty").c_str())),
                     Expect(Read(d + "/empty/g") == "g")});
     },
     0},
    {"rename of a folder over one that holds something",
     [](const std::string& d) {
       // Even a file of no bytes makes the folder count as not empty. The first two steps must
       // give 0, or their error would be reported in place of the rename's.
       return First({Result(::mkdir((d + "/full").c_str(), 0777)), Write(d + "/full/x", ""),
                     Result(::rename((d + "/sub").c_str(), (d + "/full").c_str()))});
     },
     -ENOTEMPTY},
    {"rename of a folder over a file",
     [](const std::string& d) { return Result(::rename((d + "/sub").c_str(), (d + "/f").c_str())); },
     -ENOTDIR},
    {"rename of a file over a folder",
     [](const std::string& d) { return Result(::rename((d + "/f").c_str(), (d + "/sub").c_str())); },
     -EISDIR},
    {"rename of a folder into itself",
     [](const std::string& d) { return Result(::rename((d + "/sub").c_str(), (d + "/sub/in").c_str())); },
     -EINVAL},
    {"rename of a missing name",
     [](const std::string& d) { return Result(::rename((d + "/none").c_str(), (d + "/x").c_str())); },
     -ENOENT},
    {"rename into a missing folder",
     [](const std::string& d) { return Result(::rename((d + "/f").c_str(), (d + "/none/f").c_str())); },
     -ENOENT},
    {"rename of a file onto itself",
     [](const std::string& d) {
       // This has to succeed and change nothing; removing the target before moving the source
       // would lose the file.
       return First(
           {Result(::rename((d + "/f").c_str(), (d + "/f").c_str())), Expect(Read(d + "/f") == "abc")});
     },
     0},
    {"a folder's descriptor follows it when it is renamed",
     [](const std::string& d) {
       const int folder = ::open((d + "/sub").c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
       // The new name is resolved from the very folder being moved, so "../moved" becomes a
       // sibling of sub in the case's folder.
       const int r = Result(::renameat(AT_FDCWD, (d + "/sub").c_str(), folder, "../moved"));
       // Made through the descriptor after the rename, h has to appear below moved; a descriptor
       // that only remembered the old path would find no folder there.
       const int fd = ::openat(folder, "h", O_WRONLY | O_CREAT | O_EXCL, 0666);
       ::close(fd);
       ::close(folder);
       return First({r, Expect(fd >= 0 && Read(d + "/moved/h").empty())});
     },
     0},
    {"a folder's listing, '.' and '..' first",
     [](const std::string& d) {
       // The list's order matters here: e exists before the listing is taken.
       return First(
           {Write(d + "/e", ""), Expect(Listing(d) == std::set<std::string>{"./", "../", "f", "e", "sub/"})});
     },
     0},
    {"a listing of many names, in more than one read",
     [](const std::string& d) {
       std::set<std::string> want{"./", "../"};
       // Together with g, "." and ".." the folder ends up with 43 entries.
       for (int i = 0; i < 40; ++i) {
         const std::string name = "name-" + std::to_string(i);
         // A failed write ends the case with its own error, rather than as a mismatch of the
         // listing later.
         if (const int r = Write(d + "/sub/" + name, "")) return r;
         want.insert(name);
       }
       want.insert("g");
       return Expect(Listing(d + "/sub") == want);
     },
     0},
    {"a listing read again from its start has the names made since",
     [](const std::string& d) {
       DIR* dir = ::opendir(d.c_str());
       int first = 0;
       while (::readdir(dir)) ++first;
       // The stream stands at its end while the file is made; rewinddir then has to take in the
       // folder as it is now, not only go back to the start of the old list.
       const int made = Write(d + "/e", "");
       ::rewinddir(dir);
       int again = 0;
       while (::readdir(dir)) ++again;
       ::closedir(dir);
       // The first pass counts ".", "..", f and sub, which is 4; e makes it 5.
       return First({made, Expect(first == 4 && again == 5)});
     },
     0},
    {"opendir of a file",
     [](const std::string& d) { return Expect(!::opendir((d + "/f").c_str()) && errno == ENOTDIR); }, 0},
    {"faccessat of a file made read-only",
     [](const std::string& d) {
       const int folder = ::open(d.c_str(), O_PATH | O_DIRECTORY);
       // Mode 0444 still allows reading, so the R_OK check must give 0 for the refusal of W_OK to
       // become the case's result.
       const int r = First({Result(::chmod((d + "/f").c_str(), 0444)),
                            Result(::faccessat(folder, "f", R_OK, AT_EACCESS)),
                            Result(::faccessat(folder, "f", W_OK, AT_EACCESS))});
       ::close(folder);
       return r;
     },
     -EACCES},
    {"a read-only file opened for writing",
     [](const std::string& d) {
       // The mode has to change before the open, which the list's order ensures; a chmod that
       // failed would show its own error instead.
       return First(
           {Result(::chmod((d + "/f").c_str(), 0444)), Result(::open((d + "/f").c_str(), O_WRONLY))});
     },
     -EACCES},
    {"fchmod gives the mode, and keeps the kind",
     [](const std::string& d) {
       const int fd = ::open((d + "/f").c_str(), O_RDONLY);
       struct stat st {};
       // The whole st_mode is compared, not just its permission bits, so a lost file type would
       // show. Handing the file to its present owner must be accepted as well.
       const bool ok = ::fchmod(fd, 0600) == 0 && ::fstat(fd, &st) == 0 && st.st_mode == (S_IFREG | 0600) &&
                       ::fchown(fd, ::geteuid(), ::getegid()) == 0;
       ::close(fd);
       return Expect(ok);
     },
     0},
    {"faccessat of a missing name",
     [](const std::string& d) { return Result(::access((d + "/none").c_str(), F_OK)); }, -ENOENT},
    {"readlink of a file, which is no link",
     [](const std::string& d) {
       char buf[16];
       // The name exists but is no link, which is EINVAL; the next case has ENOENT for a name that
       // is not there.
       return Result(::readlinkat(AT_FDCWD, (d + "/f").c_str(), buf, sizeof buf));
     },
     -EINVAL},
    {"readlink of a missing name",
     [](const std::string& d) {
       char buf[16];
       return Result(::readlink((d + "/none").c_str(), buf, sizeof buf));
     },
     -ENOENT},
    {"getcwd",
     [](const std::string&) {
       char buf[8];
       // No case changes the current directory, so it is still the root the program is expected to
       // start in.
       return Expect(::getcwd(buf, sizeof buf) && std::string(buf) == "/");
     },
     0},
};

}  // namespace

// Gives 0 when all cases pass, 1 when some fail and 2 when the set-up fails. A failed case does
// not stop the run, but a failed set-up does, as the cases rely on those files.
int main() {
  int failed = 0;
  int number = 0;
  // An existing /cases counts as a failure too, so each run needs a file system without one.
  if (::mkdir("/cases", 0777) != 0) return 2;
  for (const Case& c : kCases) {
    // Numbers start at 1, and a folder for each case keeps the changes of one from reaching the
    // next.
    const std::string d = "/cases/" + std::to_string(++number);
    if (::mkdir(d.c_str(), 0777) != 0 || ::mkdir((d + "/sub").c_str(), 0777) != 0 ||
        Write(d + "/f", "abc") != 0 || Write(d + "/sub/g", "g") != 0) {
      std::fprintf(stderr, "the folder of case %d could not be made\n", number);
      return 2;
    }
    const int got = c.run(d);
    if (got != c.want) {
      // Results are negated errno values, so they are negated again for strerror; a result of 0
      // gets empty brackets.
      std::fprintf(stderr, "FAIL %s: %d (%s), not %d (%s)\n", c.what, got, got < 0 ? std::strerror(-got) : "",
                   c.want, c.want < 0 ? std::strerror(-c.want) : "");
      ++failed;
    }
  }
  if (failed) {
    std::fprintf(stderr, "%d of %zu cases failed\n", failed, kCases.size());
    return 1;
  }
  std::printf("ok: %zu cases\n", kCases.size());
  return 0;
}
