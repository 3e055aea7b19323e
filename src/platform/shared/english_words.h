#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/screen_text.h"

namespace ragy {

// One text the game shows and its English. `shown` is the text as it reads on the screen
// (UTF-8, without the blanks around it); a text over more than one row has a '\n' where the
// next row goes on. A text that ends where the player's own words or a number begin
// (`rest`) matches the start of what is shown; a row of "#" matches a number, and a text
// "# words" the words after a number on the same row. The figures so matched go in the place
// of "{}" in the English, where it has one, else after it.
struct EnglishWords {
  std::string_view shown;
  std::string_view english;
  bool rest = false;
};

// Every text the game can show, once, with its English: the one table that the window's
// overlay and the page's words read.
std::span<const EnglishWords> EnglishTable();

// A text of the table found on a screen, with the figures or the player's words that go with
// it ("81" after "min:", the name typed after the prompt), blank-separated.
struct FoundWords {
  const EnglishWords* words;
  std::string figures;
};

// What a screen shows, read against the table.
struct EnglishReading {
  // The texts of the table found on the screen, from the top down (on the board's screen the
  // key boxes, the panel, the messages, then the keys' legend), each once.
  std::vector<FoundWords> found;
  // The pieces of the screen that are no text of the table and no number: the table's names,
  // a typed name.
  std::vector<std::string> unknown;
};

// `boardScreen`: the board's screen is shown, whose key boxes say their words in pixels.
EnglishReading ReadInEnglish(const ScreenText& screen, bool boardScreen);

// The English of the texts of `reading`, one line each, with the screen's own words beside
// them ("Lamps (Lámpák)"), a paragraph in English alone.
std::string EnglishLines(const EnglishReading& reading);

// The same texts for the page, one a line: the English, a tab, and the screen's own words as
// one line; a text with no English to tell is left out.
std::string EnglishPairs(const EnglishReading& reading);

}  // namespace ragy
