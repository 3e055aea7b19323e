#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace ragy {

// The window's way out of a table of best results that cannot be read: the game's result
// could not be kept in it, so the player is offered to set the damaged file aside (renamed
// beside it, never deleted) and to play on with the first table. F9 asks first, as a press on
// Felad or Kilép does, and a second F9 in a row does it; neither reaches the game.
struct TableOffer {
  std::filesystem::path table;  // the file, as a path of this system
  std::string problem;          // what is wrong with it, in the game's error text
  // Sets the file aside; false with `error` set when it stays. `aside` is its new name, empty
  // when there was nothing to set aside by then. While another game holds the drive's lock,
  // `whileLocked` is called between tries, as DriveFiles::RewriteFile does.
  std::function<bool(std::filesystem::path& aside, std::string& error,
                     const std::function<bool()>& whileLocked)>
      setAside;

  // The notices, each a line in English and one in Hungarian: the offer in full at start, then
  // a reminder short enough for the room under the picture, which stands until it is taken.
  std::string Notice() const;
  static std::string Reminder();
  std::string Question() const;
  // `aside` empty: nothing needed setting aside by then.
  static std::string Done(const std::filesystem::path& aside);
  static std::string Failed(const std::string& error);
  // The start's line on standard error.
  std::string ErrorLine() const;
};

}  // namespace ragy
