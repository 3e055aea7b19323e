#include "platform/terminal/terminal_front_end.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/host/control.h"
#include "platform/host/local_clock.h"
#include "platform/machine/code_page.h"
#include "platform/machine/old_keys.h"
#include "platform/machine/platform.h"
#include "platform/shared/shown_palette.h"
#include "platform/shared/typed_keys.h"
#include "platform/terminal/terminal_keys.h"

namespace ragy {
namespace {

// The pace of a replay at speed 1: eight keys a second.
// The longest wait for a key; a signal ends it at once.
constexpr int kWaitMs = 100;
// How long a notice stays.
constexpr auto kNoticeTime = std::chrono::seconds(6);
// An escape sequence's bytes come together; a lone Esc is told from one after this long.
constexpr int kEscapeDelayMs = 25;

constexpr const char* kAbandonQuestion =
    "Another game still holds the table. Ctrl+C or F12 again to quit now: this result will not be kept.\n"
    "Egy m\u00e1sik j\u00e1t\u00e9k m\u00e9g fogja a t\u00e1bl\u00e1t. \u00dajabb Ctrl+C vagy F12: "
    "kil\u00e9p\u00e9s most, \u00e9s ez az eredm\u00e9ny elv\u00e9sz.";

using Ink = TerminalPicture::Ink;

short PairOf(Ink ink) { return static_cast<short>(ink); }

// The terminal's strings that leave the game's screen and its modes, for a crash to write.
std::string RestoreSequence() {
  std::string sequence;
  for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value && value != reinterpret_cast<const char*>(-1)) sequence += value;
  }
  return sequence;
}

// Whether the locale's character set holds `ch`; the terminal is taken to show what its locale
// encodes.
bool Encodable(char32_t ch) {
  if (ch < 0x80) return true;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state) != static_cast<std::size_t>(-1);
}

bool ColourWanted() {
  const char* no = std::getenv("NO_COLOR");
  return !(no && *no) && has_colors();
}

std::string SaidOfSwitching(const GameStatus& s) {
  const std::string row = std::to_string(s.cursorRow), column = std::to_string(s.cursorColumn);
  const std::string lit = std::to_string(s.lit);
  return "Switched row " + row + ", column " + column + ": lit " + lit + ".\n" + "Kapcsolva: " + row +
         ". sor, " + column + ". oszlop, \u00e9g " + lit + ".";
}

// Whether `path` is the terminal that the game is drawn on (by its own name, /dev/stdout,
// /dev/fd/N or /dev/tty): a recording written there would be drawn over by the game, and the
// game over it.
bool NamesThisTerminal(const std::filesystem::path& path) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISCHR(named.st_mode)) return false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat own {};
    if (::fstat(fd, &own) == 0 && S_ISCHR(own.st_mode) && own.st_rdev == named.st_rdev) return true;
  }
  // /dev/tty is the controlling terminal, the game's own when it leads this session.
  pid_t session = 0;
  return named.st_rdev == makedev(5, 0) && ::ioctl(STDOUT_FILENO, TIOCGSID, &session) == 0 &&
         session == ::getsid(0);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(const Options& options, const Script* replay, Recorder* recorder,
                                   bool colour)
    : recorder_(recorder), colour_(colour) {
  if (replay) replay_.emplace(*replay, options.snapshots, Replay::KeyInterval(options.replaySpeed));
}

void TerminalFrontEnd::Give(Keyboard& keyboard, const std::string& key) {
  if (recorder_) recorder_->Key(key);
  keyboard.Type(key);
}

void TerminalFrontEnd::ShowStatus(const GameStatus& status) {
  if (!status.boardScreen || status.board != status_.board) {
    said_.clear();
  } else if (status.moves > status_.moves && status.lampsShown) {
    said_ = SaidOfSwitching(status);
  }
  status_ = status;
}

void TerminalFrontEnd::ShowNotice(const std::string& notice) {
  notice_ = notice;
  noticeEnds_ = Clock::now() + kNoticeTime;
}

void TerminalFrontEnd::EndDuringWait(const std::string& how) {
  if (!endHeld_) {
    endHeld_ = true;
    return;
  }
  if (Clock::now() >= askedUntil_) {
    ShowNotice(kAbandonQuestion);
    askedUntil_ = noticeEnds_;
    return;
  }
  if (recorder_) recorder_->Note(how + " while the table was locked: the result is not kept");
  waiting_ = false;
  throw EndRequest{0};
}

void TerminalFrontEnd::EndIfAsked() {
  if (waiting_) return;
  const int signal = TerminalSignals::EndAsked();
  if (signal == 0 && !hungUp_ && !endHeld_) return;
  if (recorder_ && signal == 0 && !hungUp_) {
    recorder_->Note("F12 during the wait for the table");
  } else if (recorder_) {
    recorder_->Note(signal == SIGHUP || hungUp_
                        ? "the terminal hung up"
                        : std::string("ended by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
  }
  throw EndRequest{0};
}

bool TerminalFrontEnd::WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) {
  // The question of a second end stands for its time; then the wait's notice comes back.
  if (Clock::now() >= askedUntil_) {
    if (!waited_ || notice_ != notice) ShowNotice(notice);
    noticeEnds_ = Clock::now() + kNoticeTime;  // shown for as long as the wait lasts
  }
  waited_ = true;
  Draw(video);
  waiting_ = true;
  ReadKeys(keyboard, kWaitMs);
  waiting_ = false;
  for (; endsSeen_ < TerminalSignals::EndsAsked(); ++endsSeen_) {
    const int signal = TerminalSignals::EndAsked();
    EndDuringWait(signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM");
  }
  Draw(video);
  return true;
}

void TerminalFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  if (waited_) {
    waited_ = false;
    if (notice_ == Platform::kWaitingNotice) notice_.clear();
  }
  EndIfAsked();
  Draw(video);
  // The program has done all it had to do with the keys it was given: they can be written.
  if (recorder_) recorder_->Poll();
  int wait = kWaitMs;
  if (Replaying()) {
    wait = replay_->StepAndWait(
        video, [&](const std::string& key) { Give(keyboard, key); }, kWaitMs);
  }
  ReadKeys(keyboard, wait);
  EndIfAsked();
}

void TerminalFrontEnd::ReadKeys(Keyboard& keyboard, int waitMs) {
  // A terminal that hung up answers every poll at once: the time is waited out all the same, so
  // that a wait for the table's lock after a hang-up does not spin.
  if (hungUp_) {
    poll(nullptr, 0, waitMs);
    return;
  }
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  // A signal ends the wait: SIGWINCH's new size is read as a key (KEY_RESIZE), the others at
  // the next poll.
  const int ready = poll(&terminal, 1, waitMs);
  if (ready == 0) return;
  if (ready > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
  nodelay(stdscr, TRUE);
  std::string text;
  const auto giveText = [&] {
    if (!Replaying()) {
      for (const std::string& key : KeysOfText(text)) Give(keyboard, key);
    }
    text.clear();
  };
  wint_t ch = 0;
  for (int got; (got = wget_wch(stdscr, &ch)) != ERR;) {
    const TerminalInput input{got == KEY_CODE_YES, static_cast<int>(ch)};
    if (input.isKeyCode && input.value == KEY_RESIZE) {
      shown_.reset();
      continue;
    }
    if (TypedCharacter(input)) {
      text += EncodeUtf8(static_cast<char32_t>(ch));
      continue;
    }
    giveText();
    // While the result waits for the table, F12 asks for the end as a signal does, and the
    // game never hears it.
    const auto key = KeyOfTerminal(input);
    if (key && waiting_ && *key == KeyString(OldKey::kF12)) {
      EndDuringWait("F12");
      continue;
    }
    // Live keys wait until the replay is over.
    if (key && !Replaying()) Give(keyboard, *key);
  }
  giveText();
}

void TerminalFrontEnd::Draw(const Video& video) {
  if (!notice_.empty() && Clock::now() >= noticeEnds_ && !waited_) notice_.clear();
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  const TextSurface& surface =
      video.mode == Video::Mode::kText ? static_cast<const TextSurface&>(video.text) : video.graphics;
  TerminalPicture picture = columns < TerminalPicture::kMinColumns || rows < TerminalPicture::kMinRows
                                ? TooSmallTerminal(columns, rows)
                                : ComposeTerminal(status_, surface.CursorRow(), surface.CursorColumn(), said_,
                                                  notice_, columns, rows);
  if (shown_ && shown_->rows == picture.rows && shown_->inks == picture.inks &&
      shown_->cursorRow == picture.cursorRow && shown_->cursorColumn == picture.cursorColumn)
    return;
  Write(picture);
  shown_ = std::move(picture);
}

void TerminalFrontEnd::Write(const TerminalPicture& picture) {
  if (!shown_ || shown_->rows.size() != picture.rows.size() || shown_->columns != picture.columns)
    clearok(stdscr, TRUE);
  for (int row = 0; row < static_cast<int>(picture.rows.size()); ++row) {
    for (int column = 0; column < picture.columns; ++column) {
      char32_t ch = picture.rows[row][column];
      if (!Encodable(ch)) ch = PlainCharacter(ch);
      const wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
      const Ink ink = picture.inks[row][column];
      attr_t attributes = ink == Ink::kLit ? A_BOLD : A_NORMAL;
      if (!colour_ && ink == Ink::kNotice) attributes |= A_REVERSE;
      cchar_t cell;
      setcchar(&cell, text, attributes, colour_ ? PairOf(ink) : 0, nullptr);
      // The last cell of the last row cannot be written without a scroll; ncurses says so and
      // leaves the cell as written.
      mvwadd_wch(stdscr, row, column, &cell);
    }
  }
  wmove(stdscr, picture.cursorRow, picture.cursorColumn);
  wrefresh(stdscr);
}

std::int32_t TerminalFrontEnd::TimeOfDay() {
  const std::int32_t now = Replaying() ? replay_->TimeOfDay() : LocalTimeOfDay();
  if (recorder_) recorder_->Reading(now);
  return now;
}

bool TerminalRun::Available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<TerminalRun> TerminalRun::Open(const Options& options, const Script* replay, int& status,
                                               std::unique_ptr<RunRecording> recording) {
  if (recording && (!Available() || (options.record && NamesThisTerminal(*options.record)))) {
    recording->Abandon();  // no run: an old recording stays as it was
  }
  if (!Available()) {
    std::cerr << "ragyinta: --terminal needs a terminal on standard input and output\n";
    status = 1;
    return nullptr;
  }
  if (options.record && NamesThisTerminal(*options.record)) {
    std::cerr << "ragyinta: --record " << options.record->string()
              << ": the terminal that the game is played in; record to a file or a pipe\n";
    status = 2;
    return nullptr;
  }
  // The terminal's characters as the player's locale encodes them; numbers and the rest stay
  // the C library's own.
  std::setlocale(LC_CTYPE, "");
  std::unique_ptr<TerminalRun> run(new TerminalRun);
  if (recording) {
    run->recording_ = std::move(recording);
  } else if (options.record) {
    run->recording_ = std::make_unique<RunRecording>(*options.record);
    run->recording_->recorder().Note(
        "ragyinta: a recorded run; play it with --script FILE, in a terminal, a window or --headless");
  }
  run->signals_ = std::make_unique<TerminalSignals>(STDIN_FILENO);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    const char* term = std::getenv("TERM");
    std::cerr << "ragyinta: cannot use the terminal: "
              << (term && *term ? "its type " + std::string(term) + " is unknown to terminfo"
                                : "TERM is not set")
              << "\n";
    status = 1;
    if (run->recording_) run->recording_->Abandon();  // no run: an old recording stays as it was
    return nullptr;
  }
  run->screen_ = screen;
  run->signals_->SetRestore(RestoreSequence());
  run->signals_->HoldErrors();
  set_escdelay(kEscapeDelayMs);
  cbreak();  // Ctrl-C and Ctrl-Z still reach the program as signals
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  for (const KnownSequence& known : CommonSequences()) {
    if (key_defined(known.sequence) == 0) define_key(known.sequence, known.code);
  }
  // The contrast palette leaves the terminal in its own colours, which its user chose to read.
  const bool colour = ColourWanted() && options.palette != Palette::kContrast;
  if (colour) {
    start_color();
    // The terminal's own background where it can keep it, else black, as the old screen's.
    const short background = use_default_colors() == OK ? -1 : COLOR_BLACK;
    init_pair(PairOf(Ink::kLit), COLOR_YELLOW, background);
    init_pair(PairOf(Ink::kUnlit), COLOR_CYAN, background);
    init_pair(PairOf(Ink::kWords), COLOR_GREEN, background);
    init_pair(PairOf(Ink::kNotice), COLOR_WHITE, COLOR_RED);
  }
  run->frontEnd_ = std::make_unique<TerminalFrontEnd>(
      options, replay, run->recording_ ? &run->recording_->recorder() : nullptr, colour);
  if (run->recording_) {
    run->recording_->TellLossTo(
        [r = run.get()](const std::string& notice) { r->frontEnd_->ShowNotice(notice); });
  }
  return run;
}

void TerminalRun::GiveBack() {
  if (!screen_) return;
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  std::cerr.flush();
  signals_->ReleaseErrors();
  signals_.reset();
}

// The game's screen left for the player's, and the lines held for standard error shown there:
// a wait for the recording's reader is told where it can be seen, and Ctrl+C still ends it.
void TerminalRun::LeaveScreen() {
  if (!screen_) return;
  endwin();
  std::cerr.flush();
  signals_->ReleaseErrors();
}

int TerminalRun::Finish(int programStatus) {
  // Written before the terminal is given back, so that a loss is told on the screen too.
  const bool kept = !recording_ || recording_->Finish([this] { LeaveScreen(); });
  GiveBack();
  // A run whose recording was asked for and lost has not ended as it should.
  return !kept && programStatus == 0 ? 1 : programStatus;
}

TerminalRun::~TerminalRun() {
  if (recording_) recording_->Finish([this] { LeaveScreen(); });
  GiveBack();
}

}  // namespace ragy
