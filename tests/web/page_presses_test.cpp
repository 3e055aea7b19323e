/*
 * Drives PagePresses against a pretend page, to fix the order in which presses become keys of the
 * game. Take looks at the front of the page's queue, drops what it takes and puts keys into the
 * keyboard; Read then empties that keyboard as the game would. A click, an answer button or a
 * gamepad state stays in the page while earlier keys are unread, because its meaning can depend on
 * the screen they lead to; typed keys go in behind unread ones. Questions are asked as numbered
 * notices, and a second press confirms only while its notice is still the one shown.
 */
#include "platform/web/page_presses.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace ragy {
namespace {

// The page: its queue of presses and its notice line.
class FakePage : public PressPage {
 public:
  // Leaves the press queued, so one that has to wait is still there at the next Take.
  std::optional<PagePress> Peek() override {
    if (presses.empty()) return std::nullopt;
    return presses.front();
  }
  // The queue must hold a press, as pop_front on an empty deque is undefined: a Peek that found
  // one comes first.
  void Drop() override { presses.pop_front(); }
  // Notices are numbered from 1 in the order shown, which leaves 0 free to mean none.
  int ShowNotice(const std::string& text) override {
    notices.push_back(text);
    return shown = static_cast<int>(notices.size());
  }
  int ShownNotice() override { return shown; }
  // If notice 2 has replaced notice 1, hiding 1 changes nothing.
  void HideNotice(int number) override {
    if (shown == number) shown = 0;
  }

  std::deque<PagePress> presses;
  std::vector<std::string> notices;
  int shown = 0;
};

PagePress Press(PagePress::Kind kind, const char* code = "", const char* key = "", int x = 0, int y = 0) {
  PagePress press;
  press.kind = kind;
  press.code = code;
  press.key = key;
  press.x = x;
  press.y = y;
  return press;
}
PagePress Key(const char* code, const char* key) { return Press(PagePress::Kind::kKey, code, key); }
PagePress Click(int x, int y) { return Press(PagePress::Kind::kPicture, "", "", x, y); }
PagePress Button(PagePress::Kind kind) { return Press(kind); }
// The centre of a lamp's cell.
PagePress ClickCell(int column, int row) { return Click(16 * column + 47, 16 * row + 51); }
// One pixel right of the board's frame: on no lamp.
const PagePress kBesideTheBoard = Click(264, 100);
// In the cases below a press here is Felad, confirmed as F10, and one on the next point is Kilep,
// confirmed as F12.
const PagePress kGiveUp = Click(60, 12);
const PagePress kQuit = Click(270, 12);

// The game waits for board keys with its cursor on the given lamp; the arrow keys of a click are
// counted from there.
GameStatus Board(int column, int row) { return {1, 0, Awaiting::kBoardKeys, column, row, true}; }

const std::string kSpace = " ";

class PagePressesTest : public ::testing::Test {
 protected:
  PagePressesTest() {
    watch.Register(WatchedKey::kF10, [] {});
    watch.SetWatching(WatchedKey::kF10, true);
  }

  // Drains the keyboard as well as giving its keys: until then the next click, button or gamepad
  // state stays in the page.
  std::vector<std::string> Read() {
    std::vector<std::string> read;
    while (!keyboard.Empty()) read.push_back(keyboard.Take());
    return read;
  }

  // Declared before keyboard, whose initialiser takes it: members are built in this order.
  FunctionKeyWatch watch;
  Keyboard keyboard{watch};
  FakePage page;
  PagePresses presses;
};

TEST_F(PagePressesTest, APressWaitsInThePageWhileKeysBeforeItAreUnread) {
  struct Case {
    const char* what;
    std::vector<PagePress> queued;
    std::vector<std::string> firstKeys;
    std::size_t left;  // presses still in the page after the first take
  };
  // From (1, 1) a click on lamp (3, 1) gives Right, Right, Space. A second click would be measured
  // from a cursor that has not moved yet, so it is left. A press that gives no key holds nothing
  // back, so the click beside the board and Shift let the next press through in the same Take.
  const Case cases[] = {
      {"a key, then a click", {Key("ArrowRight", "ArrowRight"), ClickCell(3, 1)}, {keys::kRight}, 1},
      {"two clicks", {ClickCell(3, 1), ClickCell(1, 1)}, {keys::kRight, keys::kRight, kSpace}, 1},
      // F10 never shows in the keyboard's queue, and still holds the next click back.
      {"Felad twice, then a click", {kGiveUp, kGiveUp, ClickCell(2, 1)}, {}, 1},
      // The click after Felad takes its question back, and does nothing else.
      {"Felad once (it only asks), then a click", {kGiveUp, ClickCell(2, 1)}, {}, 0},
      {"a click beside the board, then one on a lamp",
       {kBesideTheBoard, ClickCell(2, 1)},
       {keys::kRight, kSpace},
       0},
      {"a key that means nothing, then a click",
       {Key("ShiftLeft", "Shift"), ClickCell(2, 1)},
       {keys::kRight, kSpace},
       0},
      {"a click, then keys",
       {ClickCell(2, 1), Key("KeyX", "x"), Key("Space", " ")},
       {keys::kRight, kSpace, "x", kSpace},
       0},
  };
  for (const Case& c : cases) {
    // The page is refilled for each case, but presses lives through them all: a question left open
    // by one case would meet the next.
    page.presses.clear();
    for (const PagePress& p : c.queued) page.presses.push_back(p);
    EXPECT_TRUE(presses.Take(page, Board(1, 1), keyboard)) << c.what;
    EXPECT_EQ(Read(), c.firstKeys) << c.what;
    EXPECT_EQ(page.presses.size(), c.left) << c.what;
  }
}

TEST_F(PagePressesTest, AHeldClickIsJudgedByTheScreenItsKeysLedTo) {
  // Judged at once from (1, 1), the click would give two steps, and with the typed Right before
  // them the cursor would end on column 4.
  page.presses = {Key("ArrowRight", "ArrowRight"), ClickCell(3, 1)};
  presses.Take(page, Board(1, 1), keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{keys::kRight});
  // The game has moved the cursor: one step is left to the lamp.
  EXPECT_TRUE(presses.Take(page, Board(2, 1), keyboard));
  EXPECT_EQ(Read(), (std::vector<std::string>{keys::kRight, kSpace}));
  EXPECT_TRUE(page.presses.empty());
}

TEST_F(PagePressesTest, KilepAsksOnThePageAndASecondPressQuits) {
  page.presses = {kQuit};
  presses.Take(page, Board(1, 1), keyboard);
  EXPECT_TRUE(Read().empty());
  ASSERT_EQ(page.notices.size(), 1u);
  EXPECT_EQ(page.notices[0], PointerKeys::kQuitQuestion);
  page.presses = {kQuit};
  presses.Take(page, Board(1, 1), keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{keys::kF12});
}

TEST_F(PagePressesTest, AQuestionNoLongerShownIsNotAsked) {
  struct Case {
    const char* what;
    int shownBeforeSecondPress;  // the notice's number on the page, 0 for none
  };
  // The question is notice 1.
  const Case cases[] = {{"the notice has gone", 0}, {"another notice took its place", 2}};
  for (const Case& c : cases) {
    PagePresses own;
    FakePage ownPage;
    ownPage.presses = {kQuit};
    own.Take(ownPage, Board(1, 1), keyboard);
    // Changes the page without telling PagePresses, which has to ask ShownNotice and not rely on
    // having asked before. The second press then counts as a first one: no F12, but a new notice.
    ownPage.shown = c.shownBeforeSecondPress;
    ownPage.presses = {kQuit};
    own.Take(ownPage, Board(1, 1), keyboard);
    EXPECT_TRUE(Read().empty()) << c.what;
    EXPECT_EQ(ownPage.notices.size(), 2u) << c.what << ": it is asked again";
  }
}

TEST_F(PagePressesTest, TheQuestionsNoticeGoesWithTheQuestion) {
  struct Case {
    const char* what;
    PagePress next;
    int shown;  // the notice shown after it: 0 none, 1 the question, 2 the next one
  };
  const Case cases[] = {
      {"a press on a lamp takes the question back", ClickCell(2, 1), 0},
      {"a press beside the board takes it back too", kBesideTheBoard, 0},
      {"Felad asks its own question", kGiveUp, 2},
      {"a typed key leaves it", Key("ArrowRight", "ArrowRight"), 1},
  };
  for (const Case& c : cases) {
    PagePresses own;
    FakePage ownPage;
    ownPage.presses = {kQuit};
    own.Take(ownPage, Board(1, 1), keyboard);
    ASSERT_EQ(ownPage.shown, 1) << c.what;
    ownPage.presses = {c.next};
    own.Take(ownPage, Board(1, 1), keyboard);
    // The keys do not matter here, but left unread they would hold back the first click of the
    // next case, since the cases share one keyboard.
    Read();
    EXPECT_EQ(ownPage.shown, c.shown) << c.what;
  }
  PagePresses own;
  FakePage ownPage;
  ownPage.presses = {kQuit};
  own.Take(ownPage, Board(1, 1), keyboard);
  // This is notice 2 and replaces the question. The lamp press then takes back question 1, and
  // must not hide 2 with it.
  ownPage.ShowNotice("saved");
  ownPage.presses = {ClickCell(2, 1)};
  own.Take(ownPage, Board(1, 1), keyboard);
  Read();
  EXPECT_EQ(ownPage.shown, 2) << "another notice stays";
}

TEST_F(PagePressesTest, TheButtonsAnswerOnlyTheNewGameQuestion) {
  const GameStatus question{6, 90, Awaiting::kNewGame};
  page.presses = {Button(PagePress::Kind::kYes), Button(PagePress::Kind::kNo)};
  presses.Take(page, question, keyboard);
  // Each answer is a key of its own: the second waits for the first to be read.
  EXPECT_EQ(Read(), std::vector<std::string>{"I"});
  presses.Take(page, question, keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{"N"});
  // The press leaves the page although it means nothing here; kept, it could answer a later
  // new-game question.
  page.presses = {Button(PagePress::Kind::kYes)};
  EXPECT_TRUE(presses.Take(page, Board(1, 1), keyboard)) << "the press is taken, and means nothing";
  EXPECT_TRUE(Read().empty());
}

TEST_F(PagePressesTest, APressFarOutsideThePictureIsOneBesideIt) {
  // At the limits of int, subtracting an offset from a coordinate can overflow, so these values
  // test the reckoning of boxes and lamps at its edges. Neither click gives a key, so one Take
  // clears both.
  const int far = std::numeric_limits<int>::max(), farBack = std::numeric_limits<int>::min();
  page.presses = {Click(farBack, far), Click(far, farBack)};
  presses.Take(page, Board(1, 1), keyboard);
  EXPECT_TRUE(Read().empty()) << "no lamp and no box";
  EXPECT_TRUE(page.presses.empty());
  page.presses = {Click(farBack, farBack)};
  presses.Take(page, {1, 0, Awaiting::kAnyKey}, keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{"\r"}) << "a wait for any key ends";
}

// False means the page had no press at all; a press that is taken without giving a key still
// returns true.
TEST_F(PagePressesTest, NothingHeldIsNothingTaken) {
  EXPECT_FALSE(presses.Take(page, Board(1, 1), keyboard));
}

}  // namespace
}  // namespace ragy

namespace ragy {
namespace {

// The list is the whole state of the pad, so an empty one means that every button is let go. The
// time travels with the state, so repeats can be tested without waiting.
PagePress Pad(std::initializer_list<PadButton> held, GamepadKeys::Millis at) {
  PagePress press = Press(PagePress::Kind::kPad);
  for (PadButton b : held) press.pad.Set(b, true);
  press.millis = at;
  return press;
}

TEST_F(PagePressesTest, AGamepadPlaysAsKeysOneStateAtATime) {
  // Right pressed, let go, A pressed: each state waits for the keys of the one before.
  page.presses = {Pad({PadButton::kRight}, 0), Pad({}, 10), Pad({PadButton::kA}, 20)};
  presses.Take(page, Board(1, 1), keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{keys::kRight});
  EXPECT_EQ(page.presses.size(), 2u);
  presses.Take(page, Board(2, 1), keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{kSpace}) << "the let-go gives nothing, and A comes with it";
  EXPECT_TRUE(page.presses.empty());
  // The direction held: a state sent later repeats it.
  page.presses = {Pad({PadButton::kDown}, 1000), Pad({PadButton::kDown}, 1000 + GamepadKeys::kRepeatDelay)};
  // Down is still held exactly kRepeatDelay after its first state, which is enough for a repeat.
  // This state too had to wait until the first Down was read.
  presses.Take(page, Board(2, 1), keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{keys::kDown});
  presses.Take(page, Board(2, 2), keyboard);
  EXPECT_EQ(Read(), std::vector<std::string>{keys::kDown});
}

TEST_F(PagePressesTest, BackAsksOnThePageAndAnotherPressTakesItBack) {
  struct Case {
    const char* what;
    PagePress next;
    int shown;  // the notice shown after it: 0 none, 1 the question
    std::vector<std::string> keys;
  };
  // Unlike a click after Felad, the press that takes this question back also plays: A gives Space,
  // and the click gives Right and Space. Letting go must leave the question open, or the second
  // Back could never confirm it.
  const Case cases[] = {
      {"letting go of Back leaves the question", Pad({}, 10), 1, {}},
      {"a press of A takes it back", Pad({PadButton::kA}, 10), 0, {kSpace}},
      {"a click takes it back", ClickCell(2, 1), 0, {keys::kRight, kSpace}},
      {"a typed key leaves it", Key("ArrowRight", "ArrowRight"), 1, {keys::kRight}},
  };
  for (const Case& c : cases) {
    PagePresses own;
    FakePage ownPage;
    ownPage.presses = {Pad({PadButton::kBack}, 0)};
    own.Take(ownPage, Board(1, 1), keyboard);
    EXPECT_TRUE(Read().empty()) << c.what;
    ASSERT_EQ(ownPage.notices, std::vector<std::string>{GamepadKeys::kGiveUpQuestion}) << c.what;
    ownPage.presses = {c.next};
    own.Take(ownPage, Board(1, 1), keyboard);
    EXPECT_EQ(Read(), c.keys) << c.what;
    EXPECT_EQ(ownPage.shown, c.shown) << c.what;
  }
  // Back, let go, Back: F10.
  page.presses = {Pad({PadButton::kBack}, 0), Pad({}, 10), Pad({PadButton::kBack}, 20)};
  presses.Take(page, Board(1, 1), keyboard);
  presses.Take(page, Board(1, 1), keyboard);
  // F10 never enters the keyboard's queue and its handler does nothing, so the emptied page is
  // what is left to check.
  EXPECT_TRUE(page.presses.empty()) << "F10 went to the watch";
}

}  // namespace
}  // namespace ragy
