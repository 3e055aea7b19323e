/*
 * Builds the images that the screens place later. They share one corner of the screen, so each
 * must be captured before the next Clear.
 */
#include "screen/sprites.h"

#include "platform/machine/code_page.h"
#include "platform/machine/status_words.h"

namespace ragy {

void BuildSprites(Program& p) {
  Platform& io = p.io;
  State& s = p.s;
  io.SetColours(7, 3);
  io.Clear();
  io.Circle(10, 10, 4, 6, 1.0f);
  io.Line(8, 8, 10, 10, 6);
  // A radius of 4 around 10 spans 6 to 14, the captured square.
  s.LampOffSprite = io.Capture(6, 6, 14, 14);
  // Drawn over the unlit lamp, without a Clear between.
  io.Circle(10, 10, 4, 6);
  io.Fill(10, 8, 6, 6);
  s.LampOnSprite = io.Capture(6, 6, 14, 14);
  io.Clear();
  io.Print(CodePage(kQuitBoxWords));
  io.EndLine();
  s.QuitLabelSprite = io.Capture(0, 0, 71, 7);
  io.Clear();
  io.Print(CodePage(kGiveUpBoxWords));
  io.EndLine();
  s.GiveUpLabelSprite = io.Capture(0, 0, 71, 7);
  io.Clear();
  io.Line(4, 1, 4, 7);
  io.Line(1, 4, 7, 4);
  s.CursorSprite = io.Capture(0, 0, 7, 7);
  io.Clear();
}

}  // namespace ragy
