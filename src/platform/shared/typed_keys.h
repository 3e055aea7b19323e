#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// The keys of typed text (UTF-8, as a window's text input or a terminal gives it, composed
// first): one code page character each, a Hungarian letter that the code page lacks as its
// stand-in (TypedLetter). The blank is left out (it comes as a key press), and so are control
// glyphs and the other characters outside the code page.
std::vector<std::string> KeysOfText(std::string_view utf8);

}  // namespace ragy
