// Numbers on screen and in the score file, the code page and the compiled-in font.
#include <gtest/gtest.h>

#include <set>

#include "platform/machine/code_page.h"
#include "platform/machine/font.h"
#include "platform/machine/number_format.h"
#include "platform/machine/psf_font.h"

namespace ragy {
namespace {

// Checks text and font conversions against literal expectations: numbers to their printed form,
// UTF-8 to code page bytes and back, code page bytes to 8-row glyphs, and PSF fonts to glyphs with
// a Unicode map. The tests share no state, so their order does not matter. RowsOf turns a constant
// into an expected glyph, while Le16 and Le32 assemble font data in memory.
TEST(NumberFormat, ScreenAndFileForms) {
  struct Case {
    float value;
    const char* screen;
  };
  const Case cases[] = {
      {57, " 57 "},
      {-4, "-4 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {81, " 81 "},
      {91, " 91 "},
      {0.5f, " 0.5 "},
      {-0.25f, "-0.25 "},
      {1.5f, " 1.5 "},
      {1234567.5f, " 1234568 "},  // seven significant digits
      {123456.7f, " 123456.7 "},
      {0.1f, " 0.1 "},
      {1.0f / 3.0f, " 0.3333333 "},
      {2.0f / 3.0f, " 0.6666667 "},
      {100.25f, " 100.25 "},
      {16777216.0f, " 16777216 "},  // a large whole value prints every digit
      {1e10f, " 10000000000 "},
      {99999999.0f, " 100000000 "},  // the nearest single is 10^8
      {-123456789.0f, "-123456792 "},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ScreenNumber(k.value), k.screen) << k.value;
    // The file form is the screen form without its last blank: " 57 " becomes " 57". The first
    // position stays, a blank or a minus sign.
    const std::string file = k.screen;
    EXPECT_EQ(NumberText(k.value), file.substr(0, file.size() - 1)) << k.value;
  }
}

TEST(NumberFormat, EveryCountReadsBackUnchanged) {
  // A float holds each whole number up to 2^24 exactly, so the cast loses nothing, even for
  // 16777215. std::stof skips the leading blank.
  for (int n : {0, 1, 9, 10, 99, 100, 999, 12345, 1000000, 9999999, 16777215}) {
    const std::string text = NumberText(static_cast<float>(n));
    EXPECT_EQ(std::stof(text), static_cast<float>(n)) << text;
    EXPECT_EQ(text, " " + std::to_string(n));
  }
}

TEST(CodePage, HungarianLettersAndRoundTrip) {
  EXPECT_EQ(CodePage("üéÁÉőöáíóú"), "\x81\x82\x8F\x90\x93\x94\xA0\xA1\xA2\xA3");
  EXPECT_EQ(CodePage("↑↓"), "\x18\x19");
  EXPECT_EQ(CodePage("Kilép:F12"), "Kil\x82p:F12");
  EXPECT_EQ(CodePageToUnicode(0x93), U'ő');
  EXPECT_EQ(CodePageToUnicode(0x8F), U'Á');
  EXPECT_EQ(CodePageToUnicode(0x00), U' ');
  // Every byte but 0 has a character of its own.
  std::set<char32_t> seen;
  // The counter is an int because a std::uint8_t could not pass 255 and the loop would not end.
  // insert reports false for a character already seen.
  for (int b = 1; b <= 255; ++b) {
    const char32_t ch = CodePageToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(ch).second) << "byte " << b;
    EXPECT_EQ(UnicodeToCodePage(ch, true), b) << "byte " << b;
  }
  // Typed text holds no control glyphs.
  EXPECT_FALSE(UnicodeToCodePage(U'↑'));
  EXPECT_EQ(UnicodeToCodePage(U'↑', true), 0x18);
  EXPECT_FALSE(UnicodeToCodePage(U'€'));
  EXPECT_FALSE(UnicodeToCodePage(U'ű'));
  EXPECT_THROW(CodePage("€"), std::invalid_argument);
}

TEST(CodePage, Utf8) {
  EXPECT_EQ(EncodeUtf8(U'a'), "a");
  EXPECT_EQ(EncodeUtf8(U'ő'), "\xC5\x91");
  EXPECT_EQ(EncodeUtf8(U'↑'), "\xE2\x86\x91");
  EXPECT_EQ(EncodeUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
  EXPECT_EQ(DecodeUtf8("a\xC5\x91\xE2\x86\x91"), std::u32string(U"aő↑"));
  // In order: a cut-off sequence, a lone continuation byte, overlong forms of two and three bytes,
  // a surrogate, a value past U+10FFFF, a byte UTF-8 does not use, and a lead byte followed by a
  // plain letter.
  for (const char* bad :
       {"\xC5", "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "a\xC5z"}) {
    EXPECT_FALSE(DecodeUtf8(bad)) << bad;
  }
}

// The most significant byte is the top row: in 0x183C7E1818181800 row 0 is shifted down by 56 bits
// and gives 0x18, row 7 by 0 and gives 0x00.
Glyph RowsOf(std::uint64_t bits) {
  Glyph g{};
  for (int r = 0; r < 8; ++r) g[r] = static_cast<std::uint8_t>(bits >> (8 * (7 - r)));
  return g;
}

TEST(Font, GlyphsOfTheCodePage) {
  EXPECT_EQ(GlyphOf('A'), RowsOf(0x386CC6FEC6C6C600));
  EXPECT_EQ(GlyphOf(' '), Glyph{});
  EXPECT_EQ(GlyphOf(0), Glyph{});
  EXPECT_EQ(GlyphOf(24), RowsOf(0x183C7E1818181800));  // up arrow
  EXPECT_EQ(GlyphOf(25), RowsOf(0x181818187E3C1800));  // down arrow
  // The two letters where the code page differs from 437 are drawn as themselves.
  EXPECT_EQ(GlyphOf(0x8F), RowsOf(0x3060386CC6FEC600));  // Á
  EXPECT_EQ(GlyphOf(0x93), RowsOf(0x0066CC78CCCC7800));  // ő
  // No letter of the game's texts falls back to the replacement glyph.
  const Glyph replacement = RowsOf(0x10387CFE7C381000);
  for (int b = 0x21; b <= 0x7E; ++b) EXPECT_NE(GlyphOf(static_cast<std::uint8_t>(b)), replacement) << b;
  for (std::uint8_t b : {0x81, 0x82, 0x8F, 0x90, 0x93, 0x94, 0xA0, 0xA1, 0xA2, 0xA3}) {
    EXPECT_NE(GlyphOf(b), replacement) << int{b};
  }
  std::set<Glyph> letters;
  for (std::uint8_t b : {0x81, 0x82, 0x8F, 0x90, 0x93, 0x94, 0xA0, 0xA1, 0xA2, 0xA3})
    letters.insert(GlyphOf(b));
  // A set keeps one copy of equal glyphs, so ten entries mean that no two of these letters look
  // alike.
  EXPECT_EQ(letters.size(), 10u);
}

// Low byte first: 0x0151 becomes 51 01. The braces build a string of exactly two characters, so a
// zero byte is kept as data.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

TEST(PsfFont, Version1WithItsUnicodeTable) {
  std::string psf = "\x36\x04";
  psf += '\x02';  // 256 glyphs and a table
  psf += '\x08';
  for (int g = 0; g < 256; ++g) psf += std::string(8, static_cast<char>(g));
  // Each glyph's list ends with 0xFFFF, and 0xFFFE starts a sequence. The 0x0041 of glyph 1 stands
  // in such a sequence, so the letter belongs to glyph 2, and 0x0300 gets no entry at all.
  for (int g = 0; g < 256; ++g) {
    if (g == 1)
      psf += Le16(0x0151) + Le16(0xFFFE) + Le16(0x0041) + Le16(0x0300);  // a sequence is no code point
    if (g == 2) psf += Le16(0x0041) + Le16(0x00C1);
    if (g == 3) psf += Le16(0x00C1);  // listed again: the first glyph stays
    psf += Le16(0xFFFF);
  }
  std::string error;
  const auto font = ParsePsf(psf, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 8);
  ASSERT_EQ(font->glyphs.size(), 256u);
  EXPECT_EQ(font->glyphs[5], std::vector<std::uint8_t>(8, 5));
  EXPECT_EQ(font->glyphOf.at(0x0151), 1);
  EXPECT_EQ(font->glyphOf.at(0x0041), 2);
  EXPECT_EQ(font->glyphOf.at(0x00C1), 2);
  EXPECT_FALSE(font->glyphOf.count(0x0300));

  // The first cut ends within the glyph rows, the next halves the last 0xFFFF.
  EXPECT_FALSE(ParsePsf(psf.substr(0, 100), error));
  EXPECT_FALSE(ParsePsf(psf.substr(0, psf.size() - 1), error));
  EXPECT_FALSE(ParsePsf("not a font", error));
}

TEST(PsfFont, Version2WithUtf8Table) {
  // After the magic number come version, header size, flags (1: a table follows), glyph count,
  // bytes per glyph, height and width: eight fields of four bytes, hence the 32.
  std::string psf = Le32(0x864AB572) + Le32(0) + Le32(32) + Le32(1) + Le32(3) + Le32(8) + Le32(8) + Le32(8);
  for (int g = 0; g < 3; ++g) psf += std::string(8, static_cast<char>(0x10 + g));
  psf += "a\xFF";
  // The literal is split because b is a hexadecimal digit: written together, \xFEb would be read
  // as one escape.
  psf +=
      "\xC5\x91\xFE"
      "b\xCC\x81\xFF";  // ő, then a sequence
  psf += "\xE2\x86\x91\xF0\x9F\x98\x80\xFF";
  std::string error;
  const auto font = ParsePsf(psf, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->glyphs.size(), 3u);
  EXPECT_EQ(font->glyphs[2], std::vector<std::uint8_t>(8, 0x12));
  EXPECT_EQ(font->glyphOf.at(U'a'), 0);
  EXPECT_EQ(font->glyphOf.at(U'ő'), 1);
  EXPECT_FALSE(font->glyphOf.count(U'b'));
  EXPECT_EQ(font->glyphOf.at(U'↑'), 2);
  EXPECT_EQ(font->glyphOf.at(U'\U0001F600'), 2);
  // This cut takes the final 0xFF and the last byte of a four-byte character; the next leaves only
  // one of the three glyphs.
  EXPECT_FALSE(ParsePsf(psf.substr(0, psf.size() - 2), error));
  EXPECT_FALSE(ParsePsf(psf.substr(0, 40), error));
}

TEST(PsfFont, ImplausibleHeadersAreRefused) {
  // The 64 zero bytes leave room for a small glyph, so the refusals below must come from the
  // header's values and not from missing data.
  const auto header = [](std::uint32_t size, std::uint32_t count, std::uint32_t glyphSize,
                         std::uint32_t height, std::uint32_t width) {
    return Le32(0x864AB572) + Le32(0) + Le32(size) + Le32(0) + Le32(count) + Le32(glyphSize) + Le32(height) +
           Le32(width) + std::string(64, '\0');
  };
  std::string error;
  EXPECT_FALSE(ParsePsf(header(32, 1, 8, 8, 0x7FFFFFFF), error));  // a row of 2^28 bytes
  EXPECT_FALSE(ParsePsf(header(32, 1, 0, 0x80000000u, 8), error));
  EXPECT_FALSE(ParsePsf(header(0xFFFFFFF0u, 1, 8, 8, 8), error));  // the glyphs would start beyond the end
  EXPECT_FALSE(ParsePsf(header(32, 0, 8, 8, 8), error));
}

}  // namespace
}  // namespace ragy
