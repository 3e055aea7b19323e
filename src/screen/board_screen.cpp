#include "screen/board_screen.h"

#include <string>

#include "state/lamp_grid.h"
#include "platform/code_page.h"

namespace ragy {
namespace {

struct PanelText {
  float row, column;
  const char* utf8;
};

// In the order written; the target row follows them.
// clang-format off
const PanelText kPanelTexts[] = {
    {9, 1, "Lámpák"},   {10, 1, "------"},  {12, 1, "Vilá-"},    {13, 1, "gítson!"},
    {16, 1, "Most"},    {17, 1, "világít"}, {20, 1, "Kell"},     {9, 34, "Fel:↑"},
    {11, 34, "Le :↓"},  {13, 34, "Jobbra:"}, {14, 34, "  -> "},  {16, 34, "Balra :"},
    {17, 34, "  <- "},  {20, 34, "Váltó :"}, {21, 34, " Space "},
};
// clang-format on

}  // namespace

void DrawBoardScreen(Program& p) {
  Platform& io = p.io;
  State& s = p.s;
  io.SetColours(6, 3);
  for (const PanelText& t : kPanelTexts) {
    io.Locate(t.row, t.column);
    io.Print(CodePage(t.utf8));
    io.EndLine();
  }
  io.Locate(14, 1);
  io.Print("min:");
  io.PrintNumber(s.TargetLit());
  io.EndLine();
  io.SetColours(7, 3);
  io.SetClip(20, 5, 100, 20, 11, 9);
  io.PlaceXor(25, 9, s.GiveUpLabelSprite);
  io.SetClip(230, 5, 310, 20, 11, 9);
  io.PlaceXor(235, 9, s.QuitLabelSprite);
  io.SetClip(kBoardFieldX1, kBoardFieldY1, kBoardFieldX2, kBoardFieldY2, std::nullopt, 5);
  s.Random.Reseed(io.Timer());
  io.Clear();
  io.Fill(100, 100, 11, 11);
  // Each family starts from the frame's own line, which lies outside the field and leaves no pixel.
  for (float x = 55; x <= 262; x += 16) io.Line(x, 60, x, 170, 6);
  for (float y = 59; y <= 170; y += 16) io.Line(56, y, 264, y, 6);
  for (float c = 1; c <= 13; ++c) {
    for (float r = 1; r <= 7; ++r) {
      const Anchor a = CellCorner(c, r);
      io.PlaceXor(a.x, a.y, s.LampOffSprite);
    }
  }
}

}  // namespace ragy
