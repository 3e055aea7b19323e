#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/drive_files.h"
#include "platform/machine/front_end.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/video.h"

namespace ragy {

// The services of the old machine that the game calls: display, keyboard, clock and files.
// Every call passes a check point of the function-key watch first, so a pending F10 or F12
// takes over between any two steps of the game without the game's code knowing of it.
class Platform {
 public:
  Platform(FrontEnd& frontEnd, DriveFiles& drive);

  FunctionKeyWatch& Watch() { return watch_; }
  // Registers a handler with the watch; F12 needs an enhanced keyboard ("Illegal function call").
  void RegisterFunctionKey(WatchedKey key, FunctionKeyWatch::Handler handler);
  const Video& Screen() const { return video_; }
  void CheckPoint() {
    if (checkPointObserver_) checkPointObserver_();
    watch_.CheckPoint();
  }
  // Is called at every check point, before a pending F10 or F12 is handled, so a look at the
  // screen can be taken between any two steps of the game. It must not call the platform.
  void SetCheckPointObserver(std::function<void()> observer) { checkPointObserver_ = std::move(observer); }
  // Where the figures for the front end's status line come from; set by the running program.
  void SetStatusSource(std::function<GameStatus()> source) { statusSource_ = std::move(source); }

  // Display modes.
  void EnterTextMode();
  void EnterGraphicsMode();
  void RestoreStartMode();

  // Text, on the screen of the mode in force.
  void Clear();
  void Locate(float row, float column);
  void Print(std::string_view text);
  void PrintNumber(float value);
  void EndLine();

  // Graphics.
  void SetColours(float foreground, float background);
  void Line(float x1, float y1, float x2, float y2, std::optional<float> colour = std::nullopt);
  void Circle(float cx, float cy, float radius, float colour, std::optional<float> aspect = std::nullopt);
  void Fill(float x, float y, float fillColour, float borderColour);
  Image Capture(float x1, float y1, float x2, float y2);
  void PlaceXor(float x, float y, const Image& image);
  void PlaceAnd(float x, float y, const Image& image);
  void SetClip(float x1, float y1, float x2, float y2, std::optional<float> fillColour,
               std::optional<float> borderColour);
  void RemoveClip();

  // Keyboard: a key string, or "" when none is waiting. `at` names the wait that polls, for the
  // front end.
  std::string Inkey(Wait at = Wait::kNone);
  // Polls again and again with no pause until a key arrives, and returns it.
  std::string WaitForKey(Wait at);
  // The line editor: the prompt with "? ", then one accepted line (refused ones are answered
  // with "Redo from start"). It runs as one piece: F10 and F12 act once it has ended.
  std::string InputLine(std::string_view prompt);
  static std::string Upper(std::string key);

  // Clock: seconds since midnight with hundredths, in single precision.
  float Timer();

  // Files of the drive.
  void ChangeDirectory(std::string_view path);
  std::string ReadFile(std::string_view name);
  void ReadFile(std::string_view name, const std::function<void(ByteSource&)>& read);
  void WriteFile(std::string_view name, std::string_view bytes);
  // A locked read-modify-write of a file (DriveFiles::RewriteFile). While another game holds the
  // lock, the front end may keep its window alive with kWaitingNotice (FrontEnd::WaitOutside).
  void RewriteFile(std::string_view name, const RewriteContent& content);
  static constexpr const char* kWaitingNotice =
      "Waiting for another game to finish writing the table of best results\n"
      "V\u00e1rok, am\u00edg egy m\u00e1sik j\u00e1t\u00e9k befejezi az eredm\u00e9nyt\u00e1bla "
      "\u00edr\u00e1s\u00e1t";

  // Tells the front end what the program has come to.
  void Reached(RunEvent event) { frontEnd_.Reached(event, keyboard_); }

  // The error report: the text and "Hit any key to return to system" on the screen in force,
  // then a wait for any key, F10 and F12 included.
  void ShowErrorReport(std::string_view text);

 private:
  void Changed() { ++video_.version; }
  GraphicsScreen& Gfx() { return video_.graphics; }
  // Polls once without a check point: a waiting key, or what the front end brings in.
  std::string PollKey();
  void PumpFrontEnd(Wait at);
  // Marks the polls of the line editor or the error report for the front end while it lasts.
  struct OwnPoll {
    OwnPoll(Platform& p, Wait what) : platform(p) { platform.ownPoll_ = what; }
    ~OwnPoll() { platform.ownPoll_ = Wait::kNone; }
    OwnPoll(const OwnPoll&) = delete;
    OwnPoll& operator=(const OwnPoll&) = delete;
    Platform& platform;
  };

  FrontEnd& frontEnd_;
  DriveFiles& drive_;
  FunctionKeyWatch watch_;
  Keyboard keyboard_{watch_};
  Video video_;
  std::function<GameStatus()> statusSource_;
  std::function<void()> checkPointObserver_;
  Wait ownPoll_ = Wait::kNone;
};

}  // namespace ragy
