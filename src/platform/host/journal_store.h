#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/drive.h"
#include "platform/host/fd.h"

namespace ragy {

// Where the journal of an unfinished game is kept between runs. Every call is whole or not at
// all; a failure throws PlatformError with the system's reason as its text.
class JournalStore {
 public:
  virtual ~JournalStore() = default;

  // Whether this run keeps the journal: false while another copy of the game on the same drive
  // keeps it, or where it cannot be kept at all.
  virtual bool Owned() const = 0;
  // Why not, where another copy is not the reason: the system's words.
  virtual std::string Unowned() const { return ""; }
  // Whether the player learns why by other means (the page's own notice that the browser keeps
  // nothing for it): then the journal says nothing of it.
  virtual bool UnownedTold() const { return false; }
  // The journal as stored, at most `most` bytes and one more (so that a longer one shows);
  // std::nullopt when there is none.
  virtual std::optional<std::string> Load(std::size_t most) = 0;
  virtual void Save(const std::string& text) = 0;
  virtual void Remove() = 0;
  // Sets a journal that cannot be trusted aside, never removing it: where it is now, for the
  // player's notice.
  virtual std::string SetAside() = 0;
  // Where the file `name` of the game's current folder can be found again at a later start;
  // empty where it cannot.
  virtual std::string PlaceOf(std::string_view /*name*/) const { return ""; }
  // The check sum of the file at `place` as CheckSumText writes it: "none" when it is missing,
  // "?" when it cannot be read.
  virtual std::string SumOf(const std::string& /*place*/) const { return "?"; }
};

// The journal as a file of the drive folder's own ("resume-journal", beside the game's
// folders, never in one of them). It is rewritten as the table is, through a temporary file
// renamed over it under the drive's lock. The run that keeps it holds an flock on
// ".resume-journal.owner" beside it from the start to its end, which the kernel lets go when
// the run dies; a second copy of the game finds it held and keeps no journal. The drive's lock
// is waited for a second at most: then a save fails, and a removal is made without it.
class DriveJournal : public JournalStore {
 public:
  static constexpr const char* kName = "resume-journal";

  explicit DriveJournal(const Drive& drive);
  bool Owned() const override { return owner_.Valid(); }
  std::string Unowned() const override { return unowned_; }
  std::optional<std::string> Load(std::size_t most) override;
  void Save(const std::string& text) override;
  void Remove() override;
  std::string SetAside() override;
  std::string PlaceOf(std::string_view name) const override { return drive_.RelativePathOf(name); }
  std::string SumOf(const std::string& place) const override;

 private:
  // Runs `work` under the drive's lock, waited for a second at most: a lock held for good
  // (a game stopped in its rewrite) must not hold the game up at every key. Then it runs
  // without it, under the journal's own lock, as a drive that cannot be locked has it.
  void Locked(const std::function<void(const Fd& root)>& work) const;

  const Drive& drive_;
  Fd owner_;
  std::string unowned_;
};

}  // namespace ragy
