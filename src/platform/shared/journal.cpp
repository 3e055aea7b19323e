#include "platform/shared/journal.h"

#include <utility>

#include "platform/host/check_sum.h"
#include "platform/host/control.h"
#include "platform/host/error_line.h"
#include "platform/machine/game_status.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/screen_text.h"
#include "platform/machine/video.h"

namespace ragy {
namespace {

constexpr std::string_view kFirstLine = "# ragyinta journal 1\n";
constexpr std::string_view kEndWord = "# end ";
// Written into the journal under the drive's lock before a file of the game is rewritten: its
// check sums before and after, and where it is.
constexpr std::string_view kRewriteWord = "# kept-if ";

constexpr const char* kNotKept = ": this game cannot be continued after a close";
constexpr const char* kNotKeptHu = ": ez a j\u00e1t\u00e9k bez\u00e1r\u00e1s ut\u00e1n nem folytathat\u00f3";

// What a journal holds, each line ended: key and clock lines only, as the journal writes them,
// and the notes of the table's rewrites.
// Read here, not by ParseScript, whose typed text and snapshots the page's program would carry.
std::optional<Script> JournalLines(std::string_view lines, std::string& error) {
  Script script;
  script.file = "journal";
  int number = 0;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    std::string_view rest = lines.substr(at, end - at);
    at = end + 1;
    ScriptLine& line = script.lines.emplace_back();
    line.number = ++number;
    const auto bad = [&](const char* what) {
      error = "journal:" + std::to_string(number) + ": " + what;
      return std::nullopt;
    };
    if (rest.substr(0, 4) == "key ") {
      line.kind = ScriptLine::Kind::kKeys;
      rest.remove_prefix(4);
    } else if (rest.substr(0, 6) == "clock ") {
      line.kind = ScriptLine::Kind::kClock;
      rest.remove_prefix(6);
    } else if (rest.substr(0, kRewriteWord.size()) == kRewriteWord) {
      // The note of a rewrite of the table, read by Rewritten: no line of the replay.
      script.lines.pop_back();
      continue;
    } else {
      return bad("not a line of keys or clock readings");
    }
    for (;;) {
      const std::string_view word = rest.substr(0, rest.find(' '));
      if (line.kind == ScriptLine::Kind::kKeys) {
        auto key = KeyOfName(word);
        if (!key) return bad("not the name of a key");
        line.keys.push_back(std::move(*key));
      } else {
        const auto reading = ParseClock(word);
        if (!reading) return bad("not a reading of the clock");
        line.readings.push_back(*reading);
      }
      if (word.size() == rest.size()) break;
      rest.remove_prefix(word.size() + 1);
    }
  }
  return script;
}

}  // namespace

std::string FramedJournal(std::string_view lines) {
  std::string text(kFirstLine);
  text += lines;
  text += std::string(kEndWord) + std::to_string(lines.size()) + " " + CheckSumText(CheckSum(lines)) + "\n";
  return text;
}

std::optional<Script> ReadJournal(std::string_view text, std::string& error) {
  if (text.substr(0, kFirstLine.size()) != kFirstLine) {
    error = "not a journal of this game";
    return std::nullopt;
  }
  if (text.size() > kFirstLine.size() + kMostJournal + 64) {
    error = "too long";
    return std::nullopt;
  }
  const std::size_t endAt = text.size() < 2 ? std::string_view::npos : text.rfind('\n', text.size() - 2);
  if (text.back() != '\n' || endAt == std::string_view::npos || endAt + 1 < kFirstLine.size()) {
    error = "cut short";
    return std::nullopt;
  }
  const std::string_view lines = text.substr(kFirstLine.size(), endAt + 1 - kFirstLine.size());
  const std::string_view last = text.substr(endAt + 1);
  const std::string expected =
      std::string(kEndWord) + std::to_string(lines.size()) + " " + CheckSumText(CheckSum(lines)) + "\n";
  if (last != expected) {
    error = last.substr(0, kEndWord.size()) == kEndWord ? "damaged" : "cut short";
    return std::nullopt;
  }
  return JournalLines(lines, error);
}

// Whether the store is owned is asked at the first poll, not here: the page knows it only once
// its stored drive has arrived, which its first picture does not wait for.
JournalFrontEnd::JournalFrontEnd(FrontEnd& inner, JournalStore& store) : inner_(inner), store_(store) {}

JournalFrontEnd::~JournalFrontEnd() = default;

void JournalFrontEnd::ShowNotice(const std::string& notice) { inner_.ShowNotice(notice); }

void JournalFrontEnd::Hear(Keyboard& keyboard) {
  if (heard_ == &keyboard) return;
  heard_ = &keyboard;
  keyboard.SetObserver([this](const std::string& key) {
    if (!off_) keys_.push_back(key);
    if (replaying_ && recording_) recording_->Key(key);
  });
}

void JournalFrontEnd::Fresh() {
  lines_.clear();
  keys_.clear();
  readings_.clear();
  saved_ = kNothingSaved;  // the next Persist writes the fresh game's lines
}

// As a recording writes them: the readings after a poll's keys on a clock line before the
// next poll's key line, so that a replay reads them in the same order.
void JournalFrontEnd::Poll() {
  if (!readings_.empty()) {
    lines_ += "clock";
    for (const std::int32_t t : readings_) lines_ += " " + FormatClock(t);
    lines_ += "\n";
    readings_.clear();
  }
  if (!keys_.empty()) {
    lines_ += "key";
    for (const std::string& key : keys_) lines_ += " " + NameOfKey(key);
    lines_ += "\n";
    keys_.clear();
  }
}

const ScriptLine* JournalFrontEnd::NextKeys() {
  while (next_ < journal_->lines.size()) {
    const ScriptLine& line = journal_->lines[next_++];
    if (line.kind == ScriptLine::Kind::kClock) {
      replayReadings_ = line.readings;
      replayReading_ = 0;
    } else if (line.kind == ScriptLine::Kind::kKeys && !line.keys.empty()) {
      return &line;  // a line of only F10 or F12 counts as typing too
    }
  }
  return nullptr;
}

void JournalFrontEnd::Persist() {
  if (off_) return;
  Poll();
  // A replay gives the journal's own lines again: they are in the store already.
  if (journal_) return;
  // The lines only grow between two fresh starts: the same length is the same lines.
  if (lines_.size() == saved_) return;
  const std::string& lines = lines_;
  if (lines.size() > kMostJournal) {
    Stop("The journal is full" + std::string(kNotKept) + "\nA napl\u00f3 megtelt" + kNotKeptHu);
    return;
  }
  try {
    if (lines.empty()) {
      store_.Remove();
    } else {
      store_.Save(FramedJournal(lines));
    }
    saved_ = lines.size();
  } catch (const PlatformError& e) {
    Stop("The journal cannot be written (" + e.text + ")" + kNotKept +
         "\nA napl\u00f3 nem \u00edrhat\u00f3 (" + e.text + ")" + kNotKeptHu);
  }
}

void JournalFrontEnd::Stop(const std::string& why) {
  if (!store_.Owned()) return;
  off_ = true;
  journal_.reset();
  // What the store holds is an earlier moment of this game, which must not be continued.
  try {
    store_.Remove();
  } catch (const PlatformError&) {
  }
  saved_ = 0;
  if (why.empty()) return;
  WriteErrorLine(why.substr(0, why.find('\n')));
  inner_.ShowNotice(why);
}

void JournalFrontEnd::Offer() {
  offered_ = true;
  off_ = !store_.Owned();
  if (off_ && store_.UnownedTold()) return;
  if (off_) {
    const std::string unowned = store_.Unowned();
    const std::string why =
        unowned.empty() ? "Another copy of the game keeps the journal of this drive" + std::string(kNotKept) +
                              "\nA j\u00e1t\u00e9k egy m\u00e1sik p\u00e9ld\u00e1nya vezeti a meghajt\u00f3 "
                              "napl\u00f3j\u00e1t" +
                              kNotKeptHu
                        : "The journal cannot be kept (" + unowned + ")" + kNotKept +
                              "\nA napl\u00f3 nem vezethet\u0151 (" + unowned + ")" + kNotKeptHu;
    WriteErrorLine(why.substr(0, why.find('\n')));
    inner_.ShowNotice(why);
    return;
  }
  std::optional<std::string> text;
  try {
    text = store_.Load(kFirstLine.size() + kMostJournal + 64);
  } catch (const PlatformError& e) {
    Stop("The journal cannot be read (" + e.text + ")" + kNotKept + "\nA napl\u00f3 nem olvashat\u00f3 (" +
         e.text + ")" + kNotKeptHu);
    return;
  }
  if (!text) return;
  std::string error;
  auto journal = ReadJournal(*text, error);
  bool kept = false;
  if (journal) {
    const std::string why = Rewritten(*text, kept);
    if (kept) {
      Stop("");
      off_ = false;
      return;
    }
    if (!why.empty()) {
      journal.reset();
      error = why;
    }
  }
  if (!journal) {
    std::string aside;
    try {
      aside = store_.SetAside();
    } catch (const PlatformError& e) {
      Stop("The journal of an unfinished game cannot be trusted (" + error + ") nor set aside (" + e.text +
           ")\nEgy f\u00e9lbehagyott j\u00e1t\u00e9k napl\u00f3ja nem megb\u00edzhat\u00f3 (" + error +
           "), \u00e9s nem tehet\u0151 f\u00e9lre (" + e.text + ")");
      return;
    }
    const std::string why =
        "The journal of an unfinished game cannot be trusted (" + error + "); it was set aside as " + aside +
        "\nEgy f\u00e9lbehagyott j\u00e1t\u00e9k napl\u00f3ja nem megb\u00edzhat\u00f3 (" + error +
        "); f\u00e9lretettem: " + aside;
    WriteErrorLine(why.substr(0, why.find('\n')));
    inner_.ShowNotice(why);
    return;
  }
  bool keys = false;
  for (const ScriptLine& line : journal->lines) keys = keys || line.kind == ScriptLine::Kind::kKeys;
  const bool resume = keys && AskToContinue();
  if (!resume) {
    Stop("");
    off_ = false;
    return;
  }
  saved_ = text->rfind('\n', text->size() - 2) + 1 - kFirstLine.size();
  // The lines of a continued game are written again without the note of a rewrite.
  if (text->find(std::string("\n") + std::string(kRewriteWord)) != std::string::npos) saved_ = kNothingSaved;
  journal_ = std::move(journal);
  next_ = 0;
  replayReadings_ = {0};
  replayReading_ = 0;
  if (recording_) recording_->Note("a continued game: the keys of its journal come first");
}

bool JournalFrontEnd::AskToContinue() {
  FunctionKeyWatch watch;
  Keyboard answers(watch);
  Video question;
  TextSurface& screen = question.Surface();
  screen.Locate(10, 30);
  screen.Write("Folytatod? / Continue?");
  screen.Locate(13, 20);
  screen.Write("Enter: folytat\xA0s / continue");
  screen.Locate(14, 20);
  screen.Write("m\xA0s gomb: \xA3j j\xA0t\x82k / any other key: new game");
  screen.Locate(15, 20);
  screen.Write("F12: kil\x82p\x82s / quit");
  question.version = 1;
  GameStatus status;
  status.screen = ScreenTextOf(question);
  while (answers.Empty()) {
    inner_.ShowStatus(status);
    inner_.Pump(answers, question);
  }
  // The answer and its poll are no part of the game.
  if (recording_) recording_->Forget();
  inner_.ShowStatus(status_);
  const std::string answer = answers.Take();
  // F12 quits as at the old start, and leaves the question for the next one.
  if (answer == keys::kF12) throw EndRequest{0};
  while (!answers.Empty()) typedAhead_.push_back(answers.Take());
  return answer == "\r";
}

void JournalFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  Hear(keyboard);
  if (!offered_) {
    // The journal is in the drive, which may come after the first picture.
    inner_.PrepareDriveAt(keyboard, video);
    Offer();
  }
  // No key of a journal was ever typed at an error report (its answer ends the run first): a
  // continued game that meets one met what the first run did not (its table changed since),
  // and the player, not the journal, answers it.
  if (journal_ && status_.wait == Wait::kErrorReport) journal_.reset();
  Persist();
  if (journal_) {
    if (const ScriptLine* line = NextKeys()) {
      if (recording_) recording_->Poll();
      replaying_ = true;
      for (const std::string& key : line->keys) keyboard.Type(key);
      replaying_ = false;
      return;
    }
    journal_.reset();
    Persist();
  }
  if (!typedAhead_.empty()) {
    if (recording_) recording_->Poll();
    replaying_ = true;
    for (const std::string& key : typedAhead_) keyboard.Type(key);
    replaying_ = false;
    typedAhead_.clear();
    if (!keyboard.Empty()) return;
  }
  inner_.Pump(keyboard, video);
}

std::int32_t JournalFrontEnd::TimeOfDay() {
  std::int32_t now;
  if (journal_) {
    now = replayReadings_[replayReading_];
    if (replayReading_ + 1 < replayReadings_.size()) ++replayReading_;  // the last one stays
    if (recording_) recording_->Reading(now);
  } else {
    now = inner_.TimeOfDay();
  }
  if (!off_) readings_.push_back(now);
  return now;
}

bool JournalFrontEnd::WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) {
  Hear(keyboard);
  return inner_.WaitOutside(keyboard, video, notice);
}

std::string JournalFrontEnd::Rewritten(std::string_view text, bool& kept) {
  kept = false;
  const std::size_t at = text.rfind(std::string("\n") + std::string(kRewriteWord));
  if (at == std::string_view::npos) return "";
  std::string_view line = text.substr(at + 1 + kRewriteWord.size());
  line = line.substr(0, line.find('\n'));
  const std::size_t gap = line.find(' ');
  const std::size_t gap2 = gap == std::string_view::npos ? gap : line.find(' ', gap + 1);
  if (gap2 == std::string_view::npos) return "damaged";
  const std::string before(line.substr(0, gap));
  const std::string after(line.substr(gap + 1, gap2 - gap - 1));
  const std::string now = store_.SumOf(std::string(line.substr(gap2 + 1)));
  if (now == after) {
    kept = true;
    return "";
  }
  if (now == before) return "";
  return "cut while the table was written, which has changed since";
}

void JournalFrontEnd::Rewriting(std::string_view name, const std::string& before, const std::string& after) {
  inner_.Rewriting(name, before, after);
  if (off_) return;
  const std::string place = store_.PlaceOf(name);
  if (place.empty()) return;
  // Once the file is renamed, a kill before the journal goes would leave a game whose result
  // a continuation enters again: the journal says how to tell.
  try {
    store_.Save(
        FramedJournal(lines_ + std::string(kRewriteWord) + before + " " + after + " " + place + "\n"));
    saved_ = kNothingSaved;
  } catch (const PlatformError& e) {
    Stop("The journal cannot be written (" + e.text + ")" + kNotKept +
         "\nA napl\u00f3 nem \u00edrhat\u00f3 (" + e.text + ")" + kNotKeptHu);
  }
}

void JournalFrontEnd::Reached(RunEvent event, const Keyboard& keyboard) {
  inner_.Reached(event, keyboard);
  if (!store_.Owned()) return;
  switch (event) {
    case RunEvent::kRestarted:
      journal_.reset();
      off_ = false;
      Fresh();
      // Keys typed ahead belong to the keyboard and reach the fresh game.
      for (const std::string& key : keyboard.Waiting()) keys_.push_back(key);
      Persist();
      break;
    case RunEvent::kEnded:
    case RunEvent::kFileRewritten:
      Stop("");
      break;
  }
}

}  // namespace ragy
