#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ragy {

// What typed text (from a keyboard, an input method, a paste) enters into the game. A letter
// followed by one combining accent is the one letter it stands for, as in Unicode's composed
// form (NFC), so that text typed decomposed keeps its accents.
std::u32string ComposedLetters(std::u32string_view text);

// The code page byte that the typed character `ch` enters as: its own where the code page holds
// it (0x20..0xFF), else for a letter of the Hungarian alphabet that the code page lacks the
// nearest one it holds, of the same vowel and case: ű ü, Ű Ü, Ő Ö, Í I, Ó O, Ú U. Every other
// character enters as nothing.
std::optional<std::uint8_t> TypedLetter(char32_t ch);

}  // namespace ragy
