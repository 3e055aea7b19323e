/*
 * Carries out the drive's file operations through calls into the page's scripts, and keeps no
 * state of its own. A refused write, folder, listing or removal is thrown as PlatformError, while
 * Lock and AwaitStored return false. Unlock has the drive stored, and AwaitStored waits for the
 * result, so it belongs after Unlock.
 */
#include "platform/web/browser_store.h"

#include <algorithm>
#include <climits>

#include "platform/host/control.h"
#include "platform/host/file_rewrite.h"
#include "platform/web/page_contract.h"

namespace ragy {

PageStore::Kind BrowserStore::KindOf(const std::string& path) {
  switch (ragy_drive_kind(path.c_str())) {
    case 1:
      return Kind::kFile;
    case 2:
      return Kind::kFolder;
  }
  return Kind::kNothing;
}

std::size_t BrowserStore::Read(const std::string& path, std::size_t offset, char* buffer, std::size_t size) {
  // The script takes an int, so one call may read less than was asked; the caller must go by the
  // count returned.
  const int part = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
  return static_cast<std::size_t>(ragy_drive_read(path.c_str(), static_cast<double>(offset), buffer, part));
}

void BrowserStore::Write(const std::string& path, std::string_view bytes) {
  // The size is tested before the cast, so too large a text is refused before the script is
  // called.
  if (bytes.size() > INT_MAX ||
      ragy_drive_write(path.c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0)
    throw PlatformError{kAccessError};
}

void BrowserStore::MakeFolder(const std::string& path) {
  if (ragy_drive_make_folder(path.c_str()) != 0) throw PlatformError{kAccessError};
}

std::vector<std::string> BrowserStore::Names(const std::string& path) {
  std::string joined(256, '\0');
  for (;;) {
    // The script returns the whole length even when it cut the names. A length of 300 does not fit
    // in 256 bytes, so the next call gets 301, with room for the terminating zero.
    const int size = ragy_drive_names(path.c_str(), joined.data(), static_cast<int>(joined.size()));
    if (size < 0) throw PlatformError{kAccessError};
    if (static_cast<std::size_t>(size) < joined.size()) {
      joined.resize(static_cast<std::size_t>(size));
      break;
    }
    joined.resize(static_cast<std::size_t>(size) + 1);
  }
  std::vector<std::string> names;
  // An empty folder gives a length of 0 and so no names.
  for (std::size_t start = 0; start < joined.size();) {
    const std::size_t end = std::min(joined.find('/', start), joined.size());
    names.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

void BrowserStore::Remove(const std::string& path) {
  if (ragy_drive_remove(path.c_str()) != 0) throw PlatformError{kAccessError};
}

bool BrowserStore::Lock(bool tryOnly) { return ragy_drive_lock(tryOnly ? 1 : 0) == 0; }

void BrowserStore::Unlock() { ragy_drive_unlock(); }

bool BrowserStore::AwaitStored() { return ragy_wait_for_save() == 0; }

}  // namespace ragy
