/*
 * Shows a single page of rules in Hungarian, holds it until a key is pressed and leaves a blank
 * screen. The lines are kept as UTF-8 and go through CodePage one by one as they are printed.
 */
#include "shell/instructions.h"

#include "platform/machine/code_page.h"

namespace ragy {
namespace {

// The leading blanks are the left margin. The targets and the handicap are plain text here, so a
// change to the rules must be repeated by hand.
const char* const kLines[] = {
    "       Feladatod: Egy 13x7 játékmezőn felgyújtani a lámpákat.",
    "        Minden kacsoláskor a felgyújtott lámpa szomszédai is",
    "        megváltoztatják fényességüket .A játékban 3-3 esetben",
    "        kell felkapcsolnod a lámpákat.Az első három esetben ",
    "        nincs nehezités.Előbb 81 majd 82 illetve 83 világító",
    "        lámpa jelent győzelmet.A negyedik táblától kezdve",
    "        külön nehezitést jelent, hogy az első és az azt követő",
    "        minden harmadik lépés után a program egy lámpa állapotát",
    "        átállítja.",
    "        Ha ügyes voltál, a játék végén feliratkozhatsz a leg-",
    "        jobbak közé. Elakadás esetén gombnyomásra mindent ",
    "        előről kezdhetsz. Jó szórakozást !",
};

}  // namespace

void ShowInstructions(Program& p) {
  Platform& io = p.io;
  io.Clear();
  io.Locate(2, 26);
  io.Print("R a g y i n t a");
  io.EndLine();
  io.Locate(5, 1);
  for (const char* line : kLines) {
    io.Print(CodePage(line));
    io.EndLine();
  }
  // Twelve lines from row 5 end on row 16; two more line ends put the prompt on row 19.
  io.EndLine();
  io.EndLine();
  io.Print(CodePage("                A folytatáshoz nyomj meg egy gombot !"));
  io.EndLine();
  io.WaitForKey(Wait::kInstructions);
  io.Clear();
}

}  // namespace ragy
