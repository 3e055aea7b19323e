#include "platform/host/page_journal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/control.h"
#include "support/map_store.h"

namespace ragy::test {
namespace {

const char* const kRoot = "/store/drive";
const std::string kPath = std::string(kRoot) + "/resume-journal";

struct PageWithDrive {
  MapStore store;
  PageJournal journal{store, kRoot, [] { return PageJournal::Owner::kThisTab; }};
  PageWithDrive() {
    store.paths[kRoot] = std::nullopt;
    store.paths[std::string(kRoot) + "/basic"] = std::nullopt;
  }
  // Every change was made under the store's lock, and the lock let go after it.
  void ExpectLockedTurns() const {
    EXPECT_EQ(store.writesUnlocked, 0);
    EXPECT_FALSE(store.held);
  }
};

TEST(PageJournal, KeepsTheJournalBesideTheGamesFoldersUnderTheLock) {
  PageWithDrive page;
  EXPECT_FALSE(page.journal.Load(100));
  const std::string big(200000, 'k');  // longer than one read
  page.journal.Save(big);
  EXPECT_EQ(page.store.paths.at(kPath), big);
  EXPECT_EQ(page.journal.Load(1u << 20), big);
  EXPECT_EQ(page.journal.Load(10), big.substr(0, 11));  // one more than asked: a longer one shows
  page.journal.Save("x");
  EXPECT_EQ(page.journal.Load(100), "x");
  page.journal.Remove();
  page.journal.Remove();
  EXPECT_FALSE(page.journal.Load(100));
  EXPECT_EQ(page.store.paths.count(std::string(kRoot) + "/basic/resume-journal"), 0u);
  EXPECT_EQ(page.store.turns, 9);  // every call a turn of its own
  page.ExpectLockedTurns();
}

TEST(PageJournal, SetsADamagedJournalAsideUnderANameNotTaken) {
  PageWithDrive page;
  page.journal.Save("first");
  EXPECT_EQ(page.journal.SetAside(), kPath + ".damaged");
  EXPECT_FALSE(page.journal.Load(100));
  page.journal.Save("second");
  EXPECT_EQ(page.journal.SetAside(), kPath + ".damaged-2");
  EXPECT_EQ(page.store.paths.at(kPath + ".damaged"), "first");
  EXPECT_EQ(page.store.paths.at(kPath + ".damaged-2"), "second");
  EXPECT_EQ(page.journal.SetAside(), "");  // nothing there
  page.ExpectLockedTurns();
}

// What stands in the journal's place and is no file is judged as a journal cut short, never
// removed, and no journal is written over it.
TEST(PageJournal, AFolderInItsPlaceIsNeitherReadNorReplaced) {
  PageWithDrive page;
  page.store.paths[kPath] = std::nullopt;
  EXPECT_EQ(page.journal.Load(100), "");
  EXPECT_THROW(page.journal.SetAside(), PlatformError);
  EXPECT_THROW(page.journal.Save("x"), PlatformError);
  EXPECT_EQ(page.store.KindOf(kPath), PageStore::Kind::kFolder);
  page.ExpectLockedTurns();
}

TEST(PageJournal, NoDriveFolderNoJournal) {
  MapStore store;
  PageJournal journal(store, kRoot, [] { return PageJournal::Owner::kThisTab; });
  EXPECT_THROW(journal.Save("x"), PlatformError);
  EXPECT_EQ(store.KindOf(kPath), PageStore::Kind::kNothing);
  EXPECT_FALSE(store.held);
}

// The page knows which tab keeps the journal only once its stored drive has arrived: it is
// asked when the journal is first needed, and once.
TEST(PageJournal, AsksThePageWhoOwnsItOnceAndLate) {
  struct Case {
    PageJournal::Owner owner;
    bool owned;
    bool told;  // by the page, not the journal
  };
  for (const Case& c :
       {Case{PageJournal::Owner::kThisTab, true, false}, Case{PageJournal::Owner::kAnotherTab, false, false},
        Case{PageJournal::Owner::kNone, false, true}}) {
    MapStore store;
    int asked = 0;
    PageJournal journal(store, kRoot, [&] {
      ++asked;
      return c.owner;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(journal.Owned(), c.owned);
    EXPECT_EQ(journal.UnownedTold(), c.told);
    EXPECT_EQ(journal.Unowned(), "");
    EXPECT_EQ(journal.Owned(), c.owned);
    EXPECT_EQ(asked, 1);
  }
}

// A save returns once the browser has stored the drive, after the lock is let go; a store that
// failed is a save that failed.
TEST(PageJournal, ASaveWaitsForTheStore) {
  PageWithDrive page;
  page.journal.Save("k");
  EXPECT_EQ(page.store.awaited, 1);
  EXPECT_EQ(page.store.turnsWhenAwaited, page.store.turns);
  page.store.storeFails = true;
  EXPECT_THROW(page.journal.Save("kk"), PlatformError);
  page.ExpectLockedTurns();
}

}  // namespace
}  // namespace ragy::test
