/*
 * Keeps the window's size, fullscreen state and palette from one run to the next in a small text
 * file. RememberedWindowFile picks the path, ReadRememberedWindow reads and checks the file,
 * WindowToKeep decides what a closing run should leave, and KeepRememberedWindow writes it through
 * a locked temporary file that is renamed into place. RemoveRememberedLeftovers clears the
 * temporary files of runs that died in between, and relies on that lock to tell them from live
 * ones.
 */
#include "platform/window/remembered_window.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/host/fd.h"
#include "platform/host/home_folder.h"

namespace ragy {
namespace {

// A setting is a few dozen bytes; anything much larger is not one.
constexpr std::size_t kLargestSetting = 4096;
constexpr int kLargestSide = 1 << 15;

std::string Reason(int error) { return std::strerror(error); }

// A write may take only part of the text or be interrupted by a signal, so it goes on from `done`
// until all is written.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A whole number of `text` from `low` to `high`, digits only.
std::optional<int> Number(std::string_view text, int low, int high) {
  int value = 0;
  if (text.empty() || text.size() > 6) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts a leading minus and stops quietly at the first character that is no digit,
  // so "-5" and "12x" need tests of their own.
  if (ec != std::errc() || end != text.data() + text.size() || text[0] == '-' || text[0] == '+') {
    return std::nullopt;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Shared by the writing and the clearing, which must agree on it: for a file named "window" it
// gives ".window.tmp-", to which mkstemp adds six characters.
std::string TemporaryPrefixOf(const std::filesystem::path& file) {
  return "." + file.filename().string() + ".tmp-";
}

}  // namespace

void RemoveRememberedLeftovers(const std::filesystem::path& file) {
  if (file.empty()) return;
  const std::string prefix = TemporaryPrefixOf(file);
  // Everything below goes through this descriptor, so the listing, the checks and the removal
  // concern the same folder even if its path is changed meanwhile.
  const Fd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return;
  const Fd listing(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // closedir closes the descriptor that the stream was made from, so the stream gets a duplicate
  // and `listing` keeps its own.
  DIR* dir = listing.Valid() ? ::fdopendir(::dup(listing.Get())) : nullptr;
  if (!dir) return;
  // The names are gathered first, so that no entry is removed while the folder is still being
  // read.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) names.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    // A symbolic link is not followed, and a FIFO of that name does not block the open; fstat then
    // passes over whatever is not a regular file.
    const Fd f(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held {
    }, now{};
    if (!f.Valid() || ::fstat(f.Get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    // A live run holds its lock until the file is renamed into place: only what no run holds
    // goes, and only while the name is still that file.
    if (::flock(f.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(folder.Get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == held.st_ino &&
        now.st_dev == held.st_dev) {
      ::unlinkat(folder.Get(), name.c_str(), 0);
    }
  }
}

// A relative XDG_STATE_HOME is ignored like an unset one. Without a home folder the path is empty,
// which the clearing and the writing each test for, and which fails to open when read.
std::filesystem::path RememberedWindowFile(const char* (*environment)(const char*),
                                           std::optional<std::filesystem::path> (*passwordHome)()) {
  const char* state = environment("XDG_STATE_HOME");
  if (state && *state && std::filesystem::path(state).is_absolute()) {
    return std::filesystem::path(state) / "ragyinta" / "window";
  }
  const auto home = HomeFolder(environment, passwordHome);
  return home ? *home / ".local" / "state" / "ragyinta" / "window" : std::filesystem::path();
}

// Every line must end in a line feed, since ParseRememberedWindow takes an unended one as cut
// short.
std::string RememberedWindowText(const RememberedWindow& window) {
  return "# ragyinta: the window as it was last closed\nwidth " + std::to_string(window.width) + "\nheight " +
         std::to_string(window.height) + "\nfullscreen " + (window.fullscreen ? "1" : "0") + "\n" +
         // Left out for the EGA colours, so that the file of a player who never chose stays as
         // earlier releases wrote it.
         (window.palette == Palette::kEga ? ""
                                          : "palette " + std::string(PaletteName(window.palette)) + "\n");
}

// All or nothing: a missing width, height or fullscreen, a repeated known key or a value out of
// range refuses the whole text. Only the palette may be absent, and then counts as EGA.
std::optional<RememberedWindow> ParseRememberedWindow(std::string_view text) {
  if (text.size() > kLargestSetting) return std::nullopt;
  std::optional<int> width, height, fullscreen;
  std::optional<Palette> palette;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "palette") {
      if (palette) return std::nullopt;
      palette = ParsePalette(value);
      if (!palette) return std::nullopt;
      continue;
    }
    std::optional<int>* slot = key == "width"        ? &width
                               : key == "height"     ? &height
                               : key == "fullscreen" ? &fullscreen
                                                     : nullptr;
    if (!slot) continue;  // a later version's: the rest still holds
    if (slot->has_value()) return std::nullopt;
    *slot = Number(value, slot == &fullscreen ? 0 : 1, slot == &fullscreen ? 1 : kLargestSide);
    if (!slot->has_value()) return std::nullopt;
  }
  if (!width || !height || !fullscreen) return std::nullopt;
  return RememberedWindow{*width, *height, *fullscreen == 1, palette.value_or(Palette::kEga)};
}

// Gives what to write, or nullopt when the file should stay as it is. An ordinary run keeps its
// final state; a one-off run changes only what was altered while it ran.
std::optional<RememberedWindow> WindowToKeep(const std::optional<RememberedWindow>& before,
                                             const RememberedWindow& opened, const RememberedWindow& now,
                                             bool oneOff) {
  if (!oneOff) return now;
  // A first one-off run that chose no palette other than the EGA one leaves nothing.
  if (now == opened && (before ? before->palette == now.palette : now.palette == Palette::kEga)) {
    return std::nullopt;
  }
  // With 1280x960 remembered, a one-off run opened at 640x480 and switched to fullscreen keeps
  // 1280x960 and turns only fullscreen on. Width and height are replaced together, so that a size
  // never mixes two runs.
  RememberedWindow kept = before.value_or(now);
  kept.palette = now.palette;
  if (now.fullscreen != opened.fullscreen) kept.fullscreen = now.fullscreen;
  if (now.width != opened.width || now.height != opened.height) {
    kept.width = now.width;
    kept.height = now.height;
  }
  if (before && kept == *before) return std::nullopt;
  return kept;
}

std::optional<RememberedWindow> ReadRememberedWindow(const std::filesystem::path& file) {
  // Not blocking: a FIFO in its place must not hold the start.
  const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > static_cast<off_t>(kLargestSetting)) {
    return std::nullopt;
  }
  // One byte more than the limit, so that a file that grew after fstat is seen as too long and
  // refused by the parser.
  std::string text(kLargestSetting + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return ParseRememberedWindow(text);
}

// The setting is replaced by a rename, so a reader finds either the old text or the new, never
// half of one.
bool KeepRememberedWindow(const std::filesystem::path& file, const RememberedWindow& window,
                          std::string& error) {
  if (file.empty()) return error = "no home folder to keep it in", false;
  const std::filesystem::path folder = file.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return error = folder.string() + ": " + ec.message(), false;
  // The temporary file is locked while it is written, so that the next start's clearing of
  // killed runs' leftovers passes it by; one cleared before its lock was taken is made again.
  std::string temp;
  Fd fd;
  for (int tries = 0; tries < 8 && !fd.Valid(); ++tries) {
    temp = (folder / (TemporaryPrefixOf(file) + "XXXXXX")).string();
    fd = Fd(::mkstemp(temp.data()));
    if (!fd.Valid()) return error = folder.string() + ": " + Reason(errno), false;
    struct stat st {};
    // A link count of 0 means that the name was removed before the lock was held; the descriptor
    // is dropped and another file made, up to 8 times.
    if (::flock(fd.Get(), LOCK_EX) != 0 || ::fstat(fd.Get(), &st) != 0 || st.st_nlink == 0) fd = Fd();
  }
  if (!fd.Valid())
    return error = folder.string() + ": its temporary files are taken away as they are made", false;
  const std::string text = RememberedWindowText(window);
  // The order matters: the text is synced to disk before the rename, so that the final name is not
  // given to contents that a crash could still lose.
  if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
    // The reason is taken before unlink, which may set errno anew.
    error = file.string() + ": " + Reason(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself last through a crash. Its result is not reported,
  // as the new file is already in place.
  const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
  return true;
}

}  // namespace ragy
