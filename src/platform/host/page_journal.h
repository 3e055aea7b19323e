#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/host/journal_store.h"
#include "platform/host/page_drive.h"

namespace ragy {

// The journal in the page's store: the file "resume-journal" in the drive's folder (beside
// the game's folders, never in one of them), changed only under the store's lock, which stores
// the drive as it is let go, as the table is; a save returns once the drive is stored. Which
// tab keeps it is the page's to settle (one lock of its own across the tabs, held while the tab
// lives): `owner` is its answer, asked once, when the journal is first needed.
class PageJournal : public JournalStore {
 public:
  static constexpr const char* kName = "resume-journal";
  enum class Owner { kThisTab, kAnotherTab, kNone };

  PageJournal(PageStore& store, std::string root, std::function<Owner()> owner);
  bool Owned() const override { return TheOwner() == Owner::kThisTab; }
  bool UnownedTold() const override { return TheOwner() == Owner::kNone; }
  std::optional<std::string> Load(std::size_t most) override;
  void Save(const std::string& text) override;
  void Remove() override;
  std::string SetAside() override;

 private:
  std::string Path() const { return root_ + "/" + kName; }
  Owner TheOwner() const;

  PageStore& store_;
  std::string root_;
  std::function<Owner()> owner_;
  mutable std::optional<Owner> known_;
};

}  // namespace ragy
