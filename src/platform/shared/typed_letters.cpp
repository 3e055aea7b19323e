#include "platform/shared/typed_letters.h"

#include <algorithm>

#include "platform/machine/code_page.h"

namespace ragy {
namespace {

struct Composition {
  char32_t base;
  char32_t accent;  // a combining mark
  char32_t letter;
};

// The letters of the code page and the Hungarian ones it lacks, by their canonical
// decomposition.
constexpr Composition kCompositions[] = {
    {U'A', 0x0301, U'Á'}, {U'A', 0x0308, U'Ä'}, {U'C', 0x0327, U'Ç'}, {U'E', 0x0301, U'É'},
    {U'I', 0x0301, U'Í'}, {U'N', 0x0303, U'Ñ'}, {U'O', 0x0301, U'Ó'}, {U'O', 0x0308, U'Ö'},
    {U'O', 0x030B, U'Ő'}, {U'U', 0x0301, U'Ú'}, {U'U', 0x0308, U'Ü'}, {U'U', 0x030B, U'Ű'},
    {U'a', 0x0300, U'à'}, {U'a', 0x0301, U'á'}, {U'a', 0x0302, U'â'}, {U'a', 0x0308, U'ä'},
    {U'a', 0x030A, U'å'}, {U'c', 0x0327, U'ç'}, {U'e', 0x0300, U'è'}, {U'e', 0x0301, U'é'},
    {U'e', 0x0302, U'ê'}, {U'e', 0x0308, U'ë'}, {U'i', 0x0300, U'ì'}, {U'i', 0x0301, U'í'},
    {U'i', 0x0302, U'î'}, {U'i', 0x0308, U'ï'}, {U'n', 0x0303, U'ñ'}, {U'o', 0x0300, U'ò'},
    {U'o', 0x0301, U'ó'}, {U'o', 0x0308, U'ö'}, {U'o', 0x030B, U'ő'}, {U'u', 0x0300, U'ù'},
    {U'u', 0x0301, U'ú'}, {U'u', 0x0302, U'û'}, {U'u', 0x0308, U'ü'}, {U'u', 0x030B, U'ű'},
    {U'y', 0x0308, U'ÿ'},
};

// The long vowel that the code page lacks, and the letter of the same vowel and case that it
// holds: the double acute becomes the diaeresis, the acute of a capital goes.
constexpr std::pair<char32_t, char32_t> kStandIns[] = {
    {U'ű', U'ü'}, {U'Ű', U'Ü'}, {U'Ő', U'Ö'}, {U'Í', U'I'}, {U'Ó', U'O'}, {U'Ú', U'U'},
};

bool CombiningMark(char32_t ch) { return ch >= 0x0300 && ch <= 0x036F; }

}  // namespace

std::u32string ComposedLetters(std::u32string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = text[i];
    // Only a letter with exactly one accent is composed; one with more keeps its parts.
    const bool oneAccent = i + 1 < text.size() && CombiningMark(text[i + 1]) &&
                           (i + 2 == text.size() || !CombiningMark(text[i + 2]));
    const auto* c = std::find_if(
        std::begin(kCompositions), std::end(kCompositions),
        [&](const Composition& k) { return oneAccent && k.base == ch && k.accent == text[i + 1]; });
    if (c != std::end(kCompositions)) {
      out += c->letter;
      ++i;
    } else {
      out += ch;
    }
  }
  return out;
}

std::optional<std::uint8_t> TypedLetter(char32_t ch) {
  if (const auto byte = UnicodeToCodePage(ch)) return byte;
  for (const auto& [letter, standIn] : kStandIns) {
    if (letter == ch) return UnicodeToCodePage(standIn);
  }
  return std::nullopt;
}

}  // namespace ragy
