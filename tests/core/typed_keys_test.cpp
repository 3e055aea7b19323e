// Typed text as the keys it enters: the window's text input and the terminal's typed
// characters both go through it.
#include "platform/shared/typed_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ragy {
namespace {

struct TextCase {
  const char* utf8;
  std::vector<std::string> keys;
};

TEST(KeysOfText, TranslatesTypedTextToTheCodePage) {
  const TextCase cases[] = {
      {"a", {"a"}},
      {"N", {"N"}},
      {"\"", {"\""}},
      {"ő", {"\x93"}},
      {"á", {"\xA0"}},
      {"é", {"\x82"}},
      {"Á", {"\x8F"}},
      {"ab7", {"a", "b", "7"}},
      {" ", {}},     // the blank comes as a key
                     // press
      {"€", {}},     // outside the code page
      {"\xC3", {}},  // not UTF-8
      // The Hungarian letters that the code page lacks, as the nearest it holds.
      {"Szűcs Őze", {"S", "z", "\x81", "c", "s", "\x99", "z", "e"}},
      {"ŰÍÓÚ", {"\x9A", "I", "O", "U"}},
      // Decomposed, as some input methods and pastes give it: a letter and its accent.
      {"e\u0301", {"\x82"}},
      {"Pa\u0301l", {"P", "\xA0", "l"}},
      {"o\u030B", {"\x93"}},
      {"u\u030B", {"\x81"}},     // ű, and so ü
      {"O\u0301", {"O"}},        // Ó, and so O
      {"x\u0301", {"x"}},        // no such letter: the accent alone is not in the code page
      {"u\u0308\u0301", {"u"}},  // two accents make no letter of the code page
      // The code page's glyphs of control bytes never reach the name entry.
      {"\u263A\u2665\u2191\u25BA", {}},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(KeysOfText(c.utf8), c.keys) << c.utf8;
  }
}

}  // namespace
}  // namespace ragy
