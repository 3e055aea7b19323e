// A gamepad's buttons, stick and held directions, as the keys they become.
#include "platform/shared/gamepad_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/machine/keyboard.h"

namespace ragy {
namespace {

// Feeds made-up pad states with times to GamepadKeys and checks the keys, the question and the
// press flag that come back. Most of it is a table: a case gives a game status and a run of steps,
// and one converter takes the steps in order, because held buttons, the repeat time and the
// question after Back carry over from one update to the next. The later tests check what the table
// leaves out: when a repeat is due, what counts as a press, and how the question is dropped.
const std::string L = keys::kLeft, R = keys::kRight, U = keys::kUp, D = keys::kDown, S = " ";
const std::string F10 = keys::kF10;
const std::string kEnter(1, '\r');
using B = PadButton;

// The last value says that the key boxes are shown. It is true here and after a won board, where
// Back asks its question, and false for the statuses of Waiting.
GameStatus Board() { return {1, 0, Awaiting::kBoardKeys, 4, 4, true}; }
// The wait after a won board: the key boxes are still shown.
GameStatus Won() { return {2, 5, Awaiting::kAnyKey, 4, 4, true}; }
// A wait with no key boxes on the screen: the instructions, the name entry, the question.
GameStatus Waiting(Awaiting what) { return {0, 0, what, 0, 0, false}; }

// Builds the whole state of the pad at one moment, so a button left out counts as let go. Positive
// x is right and positive y is down: a stick at (0, 0.6) must give the down arrow.
PadState Pad(std::initializer_list<PadButton> held = {}, float x = 0, float y = 0) {
  PadState pad;
  for (PadButton b : held) pad.Set(b, true);
  pad.stickX = x;
  pad.stickY = y;
  return pad;
}

// One update and what must come of it. A step that leaves out asks also demands that no question
// is put.
struct Step {
  PadState pad;
  GamepadKeys::Millis at;
  std::vector<std::string> keys;
  bool asks = false;
};

// One status holds for all the steps of a case.
struct Case {
  const char* what;
  GameStatus status;
  std::vector<Step> steps;
};

// The stick cases bracket the dead zone: a lean of 0.5 is still at rest and 0.6 is an arrow. When
// both axes lean alike, as at 0.75 and -0.75, the sideways direction wins.
TEST(GamepadKeys, ButtonsAndDirectionsBecomeKeys) {
  const PadState rest = Pad();
  // The repeat times follow from a delay of 400 and a pace of 100: a press at 1000 repeats at 1400
  // and 1500, not at 1399 or 1499. The next repeat counts from the update that gave the last one,
  // so a late update at 3000 gives one key, no backlog, and the next comes at 3100. A newly
  // pressed direction starts its own delay: down at 300 repeats at 700, and letting it go does not
  // bring back the repeat of right.
  const Case cases[] = {
      {"the d-pad's four arrows",
       Board(),
       {{Pad({B::kUp}), 0, {U}},
        {rest, 10, {}},
        {Pad({B::kDown}), 20, {D}},
        {rest, 30, {}},
        {Pad({B::kLeft}), 40, {L}},
        {rest, 50, {}},
        {Pad({B::kRight}), 60, {R}},
        {rest, 70, {}}}},
      {"a held button gives its key once",
       Board(),
       {{Pad({B::kA}), 0, {S}}, {Pad({B::kA}), 5000, {}}, {rest, 5010, {}}, {Pad({B::kA}), 5020, {S}}}},
      {"a held arrow repeats after the delay, then at its pace",
       Board(),
       {{Pad({B::kRight}), 1000, {R}},
        {Pad({B::kRight}), 1399, {}},
        {Pad({B::kRight}), 1400, {R}},
        {Pad({B::kRight}), 1499, {}},
        {Pad({B::kRight}), 1500, {R}},
        {rest, 1600, {}},
        {rest, 5000, {}}}},
      {"a repeat that comes late is one key",
       Board(),
       {{Pad({B::kDown}), 0, {D}},
        {Pad({B::kDown}), 3000, {D}},
        {Pad({B::kDown}), 3099, {}},
        {Pad({B::kDown}), 3100, {D}}}},
      {"a second direction pressed repeats in place of the first",
       Board(),
       {{Pad({B::kRight}), 0, {R}},
        {Pad({B::kRight, B::kDown}), 300, {D}},
        {Pad({B::kRight, B::kDown}), 600, {}},
        {Pad({B::kRight, B::kDown}), 700, {D}},
        {Pad({B::kRight}), 800, {}},
        {Pad({B::kRight}), 2000, {}}}},
      {"the stick beyond its dead zone is an arrow, and repeats",
       Board(),
       {{Pad({}, 0.9f, 0), 0, {R}},
        {Pad({}, 0.7f, 0.1f), 400, {R}},
        {Pad({}, 0.2f, 0), 500, {}},
        {Pad({}, -1, 0), 600, {L}},
        {Pad({}, 0, -0.6f), 700, {U}},
        {Pad({}, 0, 0.6f), 800, {D}}}},
      {"the stick in its dead zone is at rest",
       Board(),
       {{Pad({}, 0.5f, 0), 0, {}}, {Pad({}, -0.5f, 0.5f), 10, {}}, {Pad({}, 0.3f, -0.45f), 2000, {}}}},
      {"the stick aslant goes the way it leans most",
       Board(),
       {{Pad({}, 0.8f, 0.7f), 0, {R}},
        {rest, 10, {}},
        {Pad({}, -0.7f, -0.8f), 20, {U}},
        {rest, 30, {}},
        {Pad({}, 0.75f, -0.75f), 40, {R}}}},
      {"the stick and the d-pad on one direction are one arrow",
       Board(),
       {{Pad({B::kLeft}), 0, {L}}, {Pad({B::kLeft}, -1, 0), 10, {}}, {Pad({}, -1, 0), 20, {}}}},
      {"A switches during a board; Start and B give nothing there that acts",
       Board(),
       {{Pad({B::kA}), 0, {S}}, {Pad({B::kStart}), 10, {kEnter}}, {Pad({B::kB}), 20, {}}}},
      {"A and Start end a wait for any key with Enter; arrows and B do not",
       Won(),
       {{Pad({B::kRight}), 0, {}},
        {Pad({B::kRight}), 1000, {}},
        {Pad({B::kB}), 1010, {}},
        {Pad({B::kA}), 1020, {kEnter}},
        {Pad({B::kStart}), 1030, {kEnter}}}},
      {"the instructions are a wait for any key",
       Waiting(Awaiting::kAnyKey),
       {{Pad({B::kA}), 0, {kEnter}}, {Pad({B::kBack}), 10, {}}}},
      {"at the new-game question A is I and B is N",
       Waiting(Awaiting::kNewGame),
       {{Pad({B::kA}), 0, {"I"}}, {rest, 10, {}}, {Pad({B::kB}), 20, {"N"}}, {Pad({B::kUp}), 30, {}}}},
      {"at the name entry only Start, as Enter",
       Waiting(Awaiting::kLine),
       {{Pad({B::kA}), 0, {}},
        {Pad({B::kB}), 10, {}},
        {Pad({B::kDown}), 20, {}},
        {Pad({B::kStart}), 30, {kEnter}}}},
      {"while no key is read, nothing",
       Waiting(Awaiting::kNothing),
       {{Pad({B::kA}), 0, {}}, {Pad({B::kStart}), 10, {}}, {Pad({B::kBack}), 20, {}}}},
      {"Back asks first; the second Back in a row is F10",
       Board(),
       {{Pad({B::kBack}), 0, {}, true}, {rest, 10, {}}, {Pad({B::kBack}), 20, {F10}}}},
      {"another press takes the question back",
       Board(),
       {{Pad({B::kBack}), 0, {}, true},
        {Pad({B::kBack, B::kA}), 10, {S}},
        {rest, 20, {}},
        {Pad({B::kBack}), 30, {}, true},
        {rest, 40, {}},
        {Pad({}, 1, 0), 50, {R}},
        {rest, 60, {}},
        {Pad({B::kBack}), 70, {}, true}}},
      {"Back acts in the wait after a won board, as the Felad box",
       Won(),
       {{Pad({B::kBack}), 0, {}, true}, {rest, 10, {}}, {Pad({B::kBack}), 20, {F10}}}},
  };
  for (const Case& c : cases) {
    // A fresh converter for each case, so that no held button, repeat or question leaks in from
    // the case before and the times may start at 0 again.
    GamepadKeys pad;
    int n = 0;
    for (const Step& step : c.steps) {
      const GamepadKeys::Result result = pad.Update(c.status, step.pad, step.at);
      // The whole list is compared, so a key too many fails just as a missing one does. Steps are
      // counted from 0 in the message.
      EXPECT_EQ(result.keys, step.keys) << c.what << ", step " << n;
      // Only the presence of a question is checked, not its words.
      EXPECT_EQ(result.question != nullptr, step.asks) << c.what << ", step " << n;
      ++n;
    }
  }
}

// RepeatDue tests as false when nothing is due, and otherwise equals the time of the next repeat.
TEST(GamepadKeys, TellsWhenTheHeldDirectionRepeats) {
  GamepadKeys pad;
  EXPECT_FALSE(pad.RepeatDue());
  pad.Update(Board(), Pad({B::kA}), 0);
  EXPECT_FALSE(pad.RepeatDue()) << "a button does not repeat";
  pad.Update(Board(), Pad({B::kUp}), 100);
  EXPECT_EQ(pad.RepeatDue(), 100 + GamepadKeys::kRepeatDelay);
  // An update exactly at the due time, 500, already takes the repeat and moves the next one to
  // 600.
  pad.Update(Board(), Pad({B::kUp}), 100 + GamepadKeys::kRepeatDelay);
  EXPECT_EQ(pad.RepeatDue(), 100 + GamepadKeys::kRepeatDelay + GamepadKeys::kRepeatInterval);
  // 600 is the very time of the next repeat, but letting go comes first and cancels it.
  pad.Update(Board(), Pad(), 600);
  EXPECT_FALSE(pad.RepeatDue()) << "let go, nothing is due";
}

// A press is reported whether or not it gives a key, so it cannot be told from the list of keys.
TEST(GamepadKeys, TellsAPressFromALetGoOrAHold) {
  GamepadKeys pad;
  EXPECT_TRUE(pad.Update(Waiting(Awaiting::kLine), Pad({B::kA}), 0).pressed) << "a press that gives no key";
  EXPECT_FALSE(pad.Update(Waiting(Awaiting::kLine), Pad({B::kA}), 10).pressed) << "held";
  EXPECT_FALSE(pad.Update(Waiting(Awaiting::kLine), Pad(), 20).pressed) << "let go";
  EXPECT_TRUE(pad.Update(Board(), Pad({}, 1, 0), 30).pressed) << "the stick pushed";
  // The stick has been held for 970, well past the delay of 400, so the arrow repeats, yet nothing
  // new was pressed.
  EXPECT_FALSE(pad.Update(Board(), Pad({}, 1, 0), 1000).pressed) << "a repeat";
}

TEST(GamepadKeys, TheQuestionCanBeDropped) {
  GamepadKeys pad;
  EXPECT_NE(pad.Update(Board(), Pad({B::kBack}), 0).question, nullptr);
  EXPECT_TRUE(pad.Asking());
  // Letting go is no press, so unlike another button it leaves the question standing.
  pad.Update(Board(), Pad(), 10);
  EXPECT_TRUE(pad.Asking()) << "letting go of Back asks on";
  pad.ForgetQuestion();
  EXPECT_FALSE(pad.Asking());
  // Had the question still stood, this Back would be the second in a row and give F10, as in the
  // table.
  EXPECT_EQ(pad.Update(Board(), Pad({B::kBack}), 20).keys, std::vector<std::string>{})
      << "after the question went, Back asks again";
}

}  // namespace
}  // namespace ragy
