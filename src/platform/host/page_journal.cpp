#include "platform/host/page_journal.h"

#include <utility>

#include "platform/host/control.h"
#include "platform/host/file_rewrite.h"

namespace ragy {
namespace {

// The store's lock while the work under it lasts; let go (and the drive stored) however it ends.
class Turn {
 public:
  explicit Turn(PageStore& store) : store_(store) { store_.Lock(false); }
  ~Turn() { store_.Unlock(); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  PageStore& store_;
};

}  // namespace

PageJournal::PageJournal(PageStore& store, std::string root, std::function<Owner()> owner)
    : store_(store), root_(std::move(root)), owner_(std::move(owner)) {}

PageJournal::Owner PageJournal::TheOwner() const {
  if (!known_) known_ = owner_();
  return *known_;
}

std::optional<std::string> PageJournal::Load(std::size_t most) {
  const Turn turn(store_);
  switch (store_.KindOf(Path())) {
    case PageStore::Kind::kNothing:
      return std::nullopt;
    case PageStore::Kind::kFolder:
      return std::string();  // what stands there is no journal: it is judged, and set aside
    case PageStore::Kind::kFile:
      break;
  }
  std::string text;
  char buffer[65536];
  while (text.size() <= most) {
    const std::size_t n = store_.Read(Path(), text.size(), buffer, sizeof buffer);
    if (n == 0) break;
    text.append(buffer, n);
  }
  if (text.size() > most + 1) text.resize(most + 1);
  return text;
}

void PageJournal::Save(const std::string& text) {
  {
    const Turn turn(store_);
    if (store_.KindOf(root_) != PageStore::Kind::kFolder || store_.KindOf(Path()) == PageStore::Kind::kFolder)
      throw PlatformError{kAccessError};
    store_.Write(Path(), text);
  }
  // The key is in the browser's storage before the picture shows what it did.
  if (!store_.AwaitStored()) throw PlatformError{"the browser did not store it"};
}

void PageJournal::Remove() {
  const Turn turn(store_);
  if (store_.KindOf(Path()) == PageStore::Kind::kFile) store_.Remove(Path());
}

std::string PageJournal::SetAside() {
  const Turn turn(store_);
  switch (store_.KindOf(Path())) {
    case PageStore::Kind::kNothing:
      return "";
    case PageStore::Kind::kFolder:
      // The page's store cannot move a folder: it stays, and no journal is kept in this run.
      throw PlatformError{"a folder stands in its place"};
    case PageStore::Kind::kFile:
      break;
  }
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = store_.Read(Path(), text.size(), buffer, sizeof buffer)) != 0;)
    text.append(buffer, n);
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = Path() + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
    if (store_.KindOf(aside) != PageStore::Kind::kNothing) continue;
    // The copy first, then the journal let go: nothing already there is replaced.
    store_.Write(aside, text);
    store_.Remove(Path());
    return aside;
  }
  throw PlatformError{kAccessError};
}

}  // namespace ragy
