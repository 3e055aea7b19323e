/*
 * Keeps the journal as one file in the drive's root folder. The constructor tries once for the
 * owner lock, and the result stays fixed for the object's life. Load, Save, Remove and SetAside
 * each do their work inside Locked, which hands them the root folder's descriptor; SumOf takes no
 * lock and opens its file by path. The methods do not check ownership themselves, so a caller has
 * to ask Owned first.
 */
#include "platform/host/journal_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/host/check_sum.h"
#include "platform/host/control.h"
#include "platform/host/file_rewrite.h"

namespace ragy {
namespace {

[[noreturn]] void Fail(int error) { throw PlatformError{std::strerror(error), error}; }

// Reads errno as the failed open left it, so it has to come before any other system call in the
// work.
const Fd& Usable(const Fd& root) {
  if (!root.Valid()) Fail(errno);
  return root;
}

}  // namespace

void DriveJournal::Locked(const std::function<void(const Fd& root)>& work) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // The callback gives true or throws, never false, so it never asks for a blocking wait; the
  // tries are 20 ms apart.
  drive_.UnderDriveLock(work, [until] {
    if (std::chrono::steady_clock::now() >= until) throw PlatformError{"the drive stays locked"};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
  });
}

DriveJournal::DriveJournal(const Drive& drive) : drive_(drive) {
  const std::string name = std::string(".") + kName + ".owner";
  Fd root(::open(drive.RootPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) {
    unowned_ = std::strerror(errno);
    return;
  }
  Fd owner(::openat(root.Get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  // The lock lasts as long as owner_ stays open. When another holder has it, both owner_ and
  // unowned_ stay empty, which tells that case from a real failure.
  if (owner.Valid() && ::flock(owner.Get(), LOCK_EX | LOCK_NB) == 0) {
    owner_ = std::move(owner);
  } else if (!owner.Valid() || errno != EWOULDBLOCK) {
    unowned_ = std::strerror(errno);
  }
}

std::optional<std::string> DriveJournal::Load(std::size_t most) {
  std::optional<std::string> text;
  Locked([&](const Fd& root) {
    const Fd file = OpenPlainFile(Usable(root), kName);
    if (!file.Valid()) {
      if (errno == ENOENT) return;
      text.emplace();  // what stands there is no journal: it is judged, and set aside
      return;
    }
    text.emplace();
    char buffer[65536];
    // Reading stops once the text is longer than `most`: with 100000, two full reads give 131072
    // bytes, cut below to 100001, enough to show that it is too long.
    while (text->size() <= most) {
      const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // A failed read gives an empty text, not std::nullopt, so it is not taken for a missing
        // journal.
        text->clear();
        return;
      }
      if (n == 0) break;
      text->append(buffer, static_cast<std::size_t>(n));
    }
    if (text->size() > most + 1) text->resize(most + 1);
  });
  return text;
}

void DriveJournal::Save(const std::string& text) {
  Locked([&](const Fd& root) {
    try {
      RewriteInFolder(Usable(root), kName, [&](ByteSource*) { return std::optional<std::string>(text); });
    } catch (const PlatformError& e) {
      // Without a cause there is no system reason to give, so the rewrite's own text stays.
      throw PlatformError{e.cause ? std::strerror(e.cause) : e.text, e.cause};
    }
  });
}

void DriveJournal::Remove() {
  Locked([&](const Fd& root) {
    // A journal that is already gone counts as removed.
    if (::unlinkat(Usable(root).Get(), kName, 0) != 0 && errno != ENOENT) Fail(errno);
  });
}

std::string DriveJournal::SetAside() {
  std::string aside;
  Locked([&](const Fd& root) {
    const int folder = Usable(root).Get();
    // Tries resume-journal.damaged, then resume-journal.damaged-2 and so on, up to 1000.
    for (int n = 1; aside.empty(); ++n) {
      const std::string candidate = std::string(kName) + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
      // A second name first, then the first one let go: nothing already there is replaced.
      if (::linkat(folder, kName, folder, candidate.c_str(), 0) == 0) {
        ::unlinkat(folder, kName, 0);
        aside = candidate;
      } else if (errno == EEXIST && n < 1000) {
        continue;
      } else if (errno == ENOENT) {
        // There is no journal to set aside, so the result is an empty string.
        return;
      } else if (::faccessat(folder, candidate.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        // The link failed for another reason but this name is taken; renaming would replace it, so
        // the next number is tried.
        if (n >= 1000) Fail(EEXIST);
      } else if (::renameat(folder, kName, folder, candidate.c_str()) == 0) {
        // A folder, or a file system without second names; under the drive's lock nothing
        // else takes the free name meanwhile.
        aside = candidate;
      } else {
        Fail(errno);
      }
    }
  });
  return aside.empty() ? aside : (drive_.RootPath() / aside).string();
}

std::string DriveJournal::SumOf(const std::string& place) const {
  // Not a file of the drive folder's own: a link on the way is followed as the game follows it.
  const Fd file(::open((drive_.RootPath() / place).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.Valid()) return errno == ENOENT ? "none" : "?";
  struct stat st {};
  // O_NONBLOCK above keeps the open from waiting on a pipe, which is then turned away here.
  if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return "?";
  std::uint64_t sum = kCheckSumStart;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "?";
    if (n == 0) return CheckSumText(sum);
    // The running sum goes into the next call, so the pieces count as one text; an empty file
    // gives the text of kCheckSumStart.
    sum = CheckSum(std::string_view(buffer, static_cast<std::size_t>(n)), sum);
  }
}

}  // namespace ragy
