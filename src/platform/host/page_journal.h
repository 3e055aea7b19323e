#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/host/journal_store.h"
#include "platform/host/page_drive.h"

namespace ragy {

// The journal in the page's store: the file "resume-journal" in the drive's folder (beside
// the game's folders, never in one of them), changed only under the store's lock, which stores
// the drive as it is let go, as the table is. Which tab keeps it is the page's to settle (one
// lock of its own across the tabs, held while the tab lives): `owned` is its answer.
class PageJournal : public JournalStore {
 public:
  static constexpr const char* kName = "resume-journal";

  PageJournal(PageStore& store, std::string root, bool owned);
  bool Owned() const override { return owned_; }
  std::optional<std::string> Load(std::size_t most) override;
  void Save(const std::string& text) override;
  void Remove() override;
  std::string SetAside() override;

 private:
  std::string Path() const { return root_ + "/" + kName; }

  PageStore& store_;
  std::string root_;
  bool owned_;
};

}  // namespace ragy
