/*
 * Turns the bytes of a console font into a PsfFont, choosing the format by its leading magic
 * number. ParsePsf takes the sizes from the header, lets ReadGlyphs copy the bitmaps and then, if
 * a flag says so, has a table reader fill glyphOf. The glyphs must be read first, because both
 * table readers take their number of entries from font.glyphs. Data that ends early makes a helper
 * return false, which ParsePsf turns into an error text and std::nullopt.
 */
#include "platform/machine/psf_font.h"

namespace ragy {
namespace {

// Little-endian: starts at the highest byte and shifts down to the lowest, so bytes 36 04 give
// 0x0436. The caller must have checked that `size` bytes exist at `at`.
std::uint32_t Le(std::string_view b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// emplace leaves an existing entry alone, so a code point listed again later keeps its first
// glyph.
void Remember(PsfFont& font, char32_t ch, int glyph) { font.glyphOf.emplace(ch, glyph); }

// PSF1 table: for each glyph, 16-bit code points, 0xFFFE opening sequences (skipped here),
// 0xFFFF closing the glyph's entry.
bool ReadPsf1Table(std::string_view b, std::size_t at, PsfFont& font) {
  const int count = static_cast<int>(font.glyphs.size());
  for (int g = 0; g < count; ++g) {
    // Reset for each glyph: once a sequence opens, the rest of that entry is skipped, since a
    // sequence has no single code point to map.
    bool inSequence = false;
    for (;;) {
      if (at + 2 > b.size()) return false;
      const auto v = Le(b, at, 2);
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE)
        inSequence = true;
      else if (!inSequence)
        Remember(font, v, g);
    }
  }
  return true;
}

// PSF2 table: UTF-8 code points, 0xFE opening sequences, 0xFF closing the entry.
bool ReadPsf2Table(std::string_view b, std::size_t at, PsfFont& font) {
  const int count = static_cast<int>(font.glyphs.size());
  for (int g = 0; g < count; ++g) {
    bool inSequence = false;
    for (;;) {
      if (at >= b.size()) return false;
      const auto lead = static_cast<unsigned char>(b[at]);
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      // The lead byte gives the number of continuation bytes and the mask for its own bits: C3 A9
      // has one, so 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = U+00E9.
      int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
      char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
      if (at + 1 + extra > b.size()) return false;
      for (int k = 1; k <= extra; ++k) ch = (ch << 6) | (static_cast<unsigned char>(b[at + k]) & 0x3F);
      at += 1 + extra;
      if (!inSequence) Remember(font, ch, g);
    }
  }
  return true;
}

bool ReadGlyphs(std::string_view b, std::size_t at, int count, std::size_t size, PsfFont& font) {
  if (at + count * size > b.size()) return false;
  for (int g = 0; g < count; ++g) {
    auto start = b.begin() + static_cast<std::ptrdiff_t>(at + g * size);
    font.glyphs.emplace_back(start, start + static_cast<std::ptrdiff_t>(size));
  }
  return true;
}

}  // namespace

std::optional<PsfFont> ParsePsf(std::string_view b, std::string& error) {
  PsfFont font;
  if (b.size() >= 4 && Le(b, 0, 2) == 0x0436) {
    const auto mode = static_cast<unsigned char>(b[2]);
    font.width = 8;
    font.height = static_cast<unsigned char>(b[3]);
    font.bytesPerRow = 1;
    const int count = (mode & 0x01) ? 512 : 256;
    if (!ReadGlyphs(b, 4, count, font.height, font)) return error = "PSF1: glyphs cut short", std::nullopt;
    if ((mode & 0x02) && !ReadPsf1Table(b, 4 + count * font.height, font)) {
      return error = "PSF1: Unicode table cut short", std::nullopt;
    }
    return font;
  }
  if (b.size() >= 32 && Le(b, 0, 4) == 0x864AB572) {
    const auto headerSize = Le(b, 8, 4);
    const auto flags = Le(b, 12, 4);
    const auto count = static_cast<int>(Le(b, 16, 4));
    const auto glyphSize = Le(b, 20, 4);
    const auto height = Le(b, 24, 4);
    const auto width = Le(b, 28, 4);
    // Checked before any arithmetic on them: a console font's glyphs are small.
    if (count <= 0 || count > 65536 || width < 1 || width > 64 || height < 1 || height > 64) {
      return error = "PSF2: implausible header", std::nullopt;
    }
    font.height = static_cast<int>(height);
    font.width = static_cast<int>(width);
    // Rows are padded to whole bytes: a width of 12 takes 2 bytes, so a height of 24 needs a
    // glyphSize of 48.
    font.bytesPerRow = (font.width + 7) / 8;
    if (glyphSize != static_cast<std::uint32_t>(font.bytesPerRow * font.height)) {
      return error = "PSF2: implausible header", std::nullopt;
    }
    // The glyphs start at the header size the file states, not at a fixed 32.
    if (!ReadGlyphs(b, headerSize, count, glyphSize, font))
      return error = "PSF2: glyphs cut short", std::nullopt;
    if ((flags & 1) && !ReadPsf2Table(b, headerSize + count * glyphSize, font)) {
      return error = "PSF2: Unicode table cut short", std::nullopt;
    }
    return font;
  }
  error = "not a PSF font";
  return std::nullopt;
}

}  // namespace ragy
