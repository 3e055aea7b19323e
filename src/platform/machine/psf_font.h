#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// A console font in the PC Screen Font format (version 1 or 2) with its Unicode table.
struct PsfFont {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // bytesPerRow * height bytes each
  std::map<char32_t, int> glyphOf;                // first glyph listed for each code point
};

// Parses an uncompressed PSF file; std::nullopt with `error` set when it is not one.
std::optional<PsfFont> ParsePsf(std::string_view bytes, std::string& error);

}  // namespace ragy
