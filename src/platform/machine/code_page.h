#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ragy {

// The game's 8-bit code page: code page 437 with 0x8F standing for Á and 0x93 for ő.
// Byte 0 shows as a blank; control bytes show their code page 437 glyphs.
char32_t CodePageToUnicode(std::uint8_t byte);

// The byte of a Unicode character, if the code page holds it. Typed text gives bytes
// 0x20..0xFF only; `withControls` also admits the glyphs of bytes 1..31.
std::optional<std::uint8_t> UnicodeToCodePage(char32_t ch, bool withControls = false);

// UTF-8 helpers for scripts and snapshots.
std::string EncodeUtf8(char32_t ch);
// Decodes `text`; an invalid sequence gives std::nullopt.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// A UTF-8 literal turned into code page bytes (control glyphs such as the arrows included);
// every character must be in the code page.
std::string CodePage(std::string_view utf8);

}  // namespace ragy
