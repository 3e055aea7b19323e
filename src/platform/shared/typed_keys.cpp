/*
 * Decodes the text, composes its accents and makes each character that TypedLetter accepts a
 * one-byte key; text that fails to decode gives no keys.
 */
#include "platform/shared/typed_keys.h"

#include "platform/machine/code_page.h"
#include "platform/shared/typed_letters.h"

namespace ragy {

std::vector<std::string> KeysOfText(std::string_view utf8) {
  std::vector<std::string> keys;
  const auto chars = DecodeUtf8(utf8);
  if (!chars) return keys;
  for (char32_t ch : ComposedLetters(*chars)) {
    if (ch == U' ') continue;
    if (const auto byte = TypedLetter(ch)) keys.emplace_back(1, static_cast<char>(*byte));
  }
  return keys;
}

}  // namespace ragy
