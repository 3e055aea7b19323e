/*
 * Carries the program's calls to the screen, the keyboard and the drive. Text, drawing and drive
 * calls pass a check point first, so a pending F10 or F12 is handled before the call takes effect,
 * and those that alter the picture report it through Changed. Coordinates and colours arrive as
 * floats and are rounded here. The front end gets its turn when a poll finds no key waiting.
 */
#include "platform/machine/platform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/byte_source.h"
#include "platform/host/check_sum.h"
#include "platform/host/control.h"
#include "platform/machine/number_format.h"

namespace ragy {
namespace {

// The bytes of a file read through, summed as they go; Rest reads what was left unread.
class SummingSource : public ByteSource {
 public:
  explicit SummingSource(ByteSource* inner) : inner_(inner) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = inner_->Read(buffer, size);
    // Only the n bytes really read are summed, with the sum so far as the starting value.
    sum_ = CheckSum(std::string_view(buffer, n), sum_);
    return n;
  }
  std::uint64_t Rest() {
    char buffer[4096];
    // Read adds to the sum itself, so the bytes thrown away here still count; a read of 0 bytes is
    // the end.
    while (Read(buffer, sizeof buffer) != 0) {
    }
    return sum_;
  }

 private:
  ByteSource* inner_;
  std::uint64_t sum_ = kCheckSumStart;
};

}  // namespace

namespace {
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Whole(float v) { return static_cast<int>(std::lround(v)); }
// An absent value stays absent, so that Line still falls back to the foreground colour and SetClip
// still skips its fill or outline.
std::optional<int> Whole(std::optional<float> v) { return v ? std::optional<int>(Whole(*v)) : std::nullopt; }
}  // namespace

Platform::Platform(FrontEnd& frontEnd, DriveFiles& drive) : frontEnd_(frontEnd), drive_(drive) {}

void Platform::PumpFrontEnd(Wait at) {
  GameStatus status = statusSource_ ? statusSource_() : GameStatus{};
  // The wait that polls names itself; the platform's own (the line editor, the error report)
  // are named here.
  status.wait = ownPoll_ != Wait::kNone ? ownPoll_ : at;
  // Derived from the wait, so it must follow the line that settles it. The status goes out before
  // Pump so that a press made during the pump is judged by the present wait.
  status.awaiting = AwaitingAt(status.wait);
  status.screen = ScreenTextOf(video_);
  frontEnd_.ShowStatus(status);
  frontEnd_.Pump(keyboard_, video_);
}

void Platform::RegisterFunctionKey(WatchedKey key, FunctionKeyWatch::Handler handler) {
  CheckPoint();
  if (key == WatchedKey::kF12 && !frontEnd_.HasEnhancedKeyboard())
    throw PlatformError{"Illegal function call"};
  watch_.Register(key, std::move(handler));
}

void Platform::EnterTextMode() {
  CheckPoint();
  video_.mode = Video::Mode::kText;
  video_.text.Clear();
  Changed();
}

void Platform::EnterGraphicsMode() {
  CheckPoint();
  video_.mode = Video::Mode::kGraphics;
  Gfx().Reset();
  Changed();
}

// Unlike EnterTextMode, this passes no check point and leaves a text screen that is already
// showing as it is.
void Platform::RestoreStartMode() {
  // The program starts on the text screen; the front end closes it when the run ends.
  if (video_.mode != Video::Mode::kText) {
    video_.mode = Video::Mode::kText;
    video_.text.Clear();
    Changed();
  }
}

void Platform::Clear() {
  CheckPoint();
  if (video_.mode == Video::Mode::kText) {
    video_.text.Clear();
  } else {
    Gfx().Clear();
  }
  Changed();
}

void Platform::Locate(float row, float column) {
  CheckPoint();
  // Only the cursor moves, so no change of the picture is reported.
  video_.Surface().Locate(Whole(row), Whole(column));
}

void Platform::Print(std::string_view text) {
  CheckPoint();
  video_.Surface().Write(text);
  Changed();
}

void Platform::PrintNumber(float value) { Print(ScreenNumber(value)); }

void Platform::EndLine() {
  CheckPoint();
  video_.Surface().EndLine();
  Changed();
}

void Platform::SetColours(float foreground, float background) {
  CheckPoint();
  Gfx().SetColours(Whole(foreground), Whole(background));
  Changed();
}

void Platform::Line(float x1, float y1, float x2, float y2, std::optional<float> colour) {
  CheckPoint();
  Gfx().Line(Whole(x1), Whole(y1), Whole(x2), Whole(y2), Whole(colour));
  Changed();
}

void Platform::Circle(float cx, float cy, float radius, float colour, std::optional<float> aspect) {
  CheckPoint();
  // Converts the ratio to 256ths: 0.5 becomes 128.
  const int a = aspect ? static_cast<int>(std::lround(256.0 * *aspect)) : GraphicsScreen::kDefaultAspect;
  Gfx().Circle(Whole(cx), Whole(cy), Whole(radius), Whole(colour), a);
  Changed();
}

void Platform::Fill(float x, float y, float fillColour, float borderColour) {
  CheckPoint();
  Gfx().Fill(Whole(x), Whole(y), Whole(fillColour), Whole(borderColour));
  Changed();
}

Image Platform::Capture(float x1, float y1, float x2, float y2) {
  CheckPoint();
  return Gfx().Capture(Whole(x1), Whole(y1), Whole(x2), Whole(y2));
}

void Platform::PlaceXor(float x, float y, const Image& image) {
  CheckPoint();
  Gfx().PlaceXor(Whole(x), Whole(y), image);
  Changed();
}

void Platform::PlaceAnd(float x, float y, const Image& image) {
  CheckPoint();
  Gfx().PlaceAnd(Whole(x), Whole(y), image);
  Changed();
}

void Platform::SetClip(float x1, float y1, float x2, float y2, std::optional<float> fillColour,
                       std::optional<float> borderColour) {
  CheckPoint();
  Gfx().SetClip({Whole(x1), Whole(y1), Whole(x2), Whole(y2)}, Whole(fillColour), Whole(borderColour));
  Changed();
}

void Platform::RemoveClip() {
  CheckPoint();
  Gfx().RemoveClip();
}

std::string Platform::PollKey() {
  // Keys typed ahead are served without a pump. There is no check point here, so callers such as
  // the line editor choose when a function key may act.
  if (keyboard_.Empty()) PumpFrontEnd(Wait::kNone);  // the platform's own polls are named by OwnPoll
  return keyboard_.Take();
}

std::string Platform::Inkey(Wait at) {
  if (keyboard_.Empty()) PumpFrontEnd(at);
  // The check point comes after what the poll brought in and before a key is taken.
  CheckPoint();
  // Still empty if the pump brought nothing, or only a key that the watch took.
  return keyboard_.Take();
}

std::string Platform::WaitForKey(Wait at) {
  std::string key;
  // Each round goes through Inkey, so F10 and F12 act during the wait; the front end's Pump sets
  // the pace of the loop.
  while ((key = Inkey(at)).empty()) {
  }
  return key;
}

std::string Platform::Upper(std::string key) {
  for (char& ch : key) {
    // Only a to z change; accented letters of the code page keep their bytes.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return key;
}

float Platform::Timer() {
  CheckPoint();
  const std::int32_t hundredths = frontEnd_.TimeOfDay();
  // Divided as a double and then narrowed: 4'530'025 hundredths give 45300.25 seconds.
  return static_cast<float>(hundredths / 100.0);
}

void Platform::ChangeDirectory(std::string_view path) {
  CheckPoint();
  // Must come before the drive is used, and after the check point, so that a pending function key
  // is handled before any waiting for the drive.
  frontEnd_.PrepareDrive();
  drive_.ChangeDirectory(path);
}

std::string Platform::ReadFile(std::string_view name) {
  CheckPoint();
  frontEnd_.PrepareDrive();
  return drive_.ReadFile(name);
}

void Platform::ReadFile(std::string_view name, const std::function<void(ByteSource&)>& read) {
  CheckPoint();
  frontEnd_.PrepareDrive();
  drive_.ReadFile(name, read);
}

void Platform::RewriteFile(std::string_view name, const RewriteContent& content) {
  CheckPoint();
  frontEnd_.PrepareDrive();
  // No check point while the lock is awaited: the rewrite, once asked for, is done whole.
  // The front end hears what the file holds and will hold before the new content is written,
  // so that a journal can tell afterwards whether the rewrite was made.
  const auto told = [&](ByteSource* current) -> std::optional<std::string> {
    SummingSource summed(current);
    // A missing file reaches `content` as a null source, not as an empty one.
    std::optional<std::string> bytes = content(current ? &summed : nullptr);
    if (bytes) {
      // Rest runs after `content` has read what it wanted, so the sum covers the whole old file
      // even if `content` stopped early. When `content` gives no bytes, nothing is announced.
      frontEnd_.Rewriting(name, current ? CheckSumText(summed.Rest()) : "none",
                          CheckSumText(CheckSum(*bytes)));
    }
    return bytes;
  };
  // The summing wrapper reads the old file to its end, so it is used only for a front end that
  // asks to hear of rewrites.
  drive_.RewriteFile(name, frontEnd_.HearsRewrites() ? RewriteContent(told) : content,
                     [this] { return frontEnd_.WaitOutside(keyboard_, video_, kWaitingNotice); });
  frontEnd_.Reached(RunEvent::kFileRewritten, keyboard_);
}

void Platform::WriteFile(std::string_view name, std::string_view bytes) {
  CheckPoint();
  frontEnd_.PrepareDrive();
  drive_.ReplaceFile(name, bytes);
}

void Platform::ShowErrorReport(std::string_view text) {
  // With the watch off, F10 and F12 enter the queue as ordinary keys and so count as "any key"
  // below.
  watch_.SetWatching(WatchedKey::kF10, false);
  watch_.SetWatching(WatchedKey::kF12, false);
  TextSurface& surface = video_.Surface();
  surface.EndLine();
  surface.Write(text);
  surface.EndLine();
  surface.Write("Hit any key to return to system");
  Changed();
  // Names this wait for PumpFrontEnd, since PollKey itself passes kNone.
  const OwnPoll poll(*this, Wait::kErrorReport);
  // A key typed ahead ends the wait at once. PollKey is used because it has no check point, so no
  // handler can run from here.
  while (PollKey().empty()) {
  }
}

}  // namespace ragy
