/*
 * Paints the side texts, the two key boxes and the empty grid of unlit lamps. The label and lamp
 * images come from the state, so BuildSprites must have run before. The order matters: texts and
 * boxes first, then the field's clip, its background, the grid lines and the lamps.
 */
#include "screen/board_screen.h"

#include <string>

#include "platform/machine/board_layout.h"
#include "platform/machine/code_page.h"
#include "state/lamp_grid.h"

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

void DrawKeyBox(Platform& io, const PixelBox& box, const Image& label) {
  io.SetClip(box.x1, box.y1, box.x2, box.y2, 11, 9);
  io.PlaceXor(box.x1 + kKeyLabelInsetX, box.y1 + kKeyLabelInsetY, label);
}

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
  DrawKeyBox(io, kGiveUpKeyBox, s.GiveUpLabelSprite);
  DrawKeyBox(io, kQuitKeyBox, s.QuitLabelSprite);
  const PixelBox& f = kBoardField;
  // This clip is still set on return: GameStatusOf is told of it as the sign that the board screen
  // is up, and EndOfGame removes it.
  io.SetClip(f.x1, f.y1, f.x2, f.y2, std::nullopt, 5);
  s.Random.Reseed(io.Timer());
  io.Clear();
  // The fill stops only at colour 11, so it has to come before the grid lines, which it would
  // paint over.
  io.Fill(100, 100, 11, 11);
  // Each family starts from the frame's own line, which lies outside the field and leaves no pixel.
  const float gridEnd = f.x1 + kBoardColumns * kCellPitch;
  for (float x = f.x1 - 1; x <= f.x2; x += kCellPitch) io.Line(x, f.y1, x, f.y2, 6);
  for (float y = f.y1 - 1; y <= f.y2; y += kCellPitch) io.Line(f.x1, y, gridEnd, y, 6);
  for (float c = 1; c <= kBoardColumns; ++c) {
    for (float r = 1; r <= kBoardRows; ++r) {
      const Anchor a = CellCorner(c, r);
      // XOR needs the field's 11 already beneath it: the lamp's 6 then shows as 13.
      io.PlaceXor(a.x, a.y, s.LampOffSprite);
    }
  }
}

}  // namespace ragy
