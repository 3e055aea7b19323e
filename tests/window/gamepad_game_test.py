#!/usr/bin/python3
"""A whole game in a real window on a private Xvfb server, played with a gamepad up to the
name entry: SDL's virtual pad, attached by the program for a test (RAGY_TEST_GAMEPAD_FD) and
pressed through a pipe. A ends the instructions and every wait, Back asks first and a second
Back gives up, another press takes the question back, Start is Enter, a pipe without line ends is read
without growing the program, the stick held gives
repeated arrows and none inside its dead zone, the d-pad and A play six boards through the
handicap. The name is typed on the keyboard, and B answers N. Every press is recorded as the
key it became, and the recording, replayed headless, gives the window's pictures.

usage: gamepad_game_test.py RAGYINTA"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import wait_until, check, verdict  # noqa: E402
from click_game_test import Game, Planner, answer_buttons, arrows, picture_bounds  # noqa: E402

TIMEOUT = 10.0
# SDL's game controller buttons and axes, by its own numbers.
A, B, BACK, START, UP, DOWN, LEFT, RIGHT = 0, 1, 4, 6, 11, 12, 13, 14
LEFT_X = 0
BUTTON_OF = {"left": LEFT, "right": RIGHT, "up": UP, "down": DOWN, "space": A}
ARROWS = {"left", "right", "up", "down"}


class PadGame(Game):
    """The game of the click test, with presses of the pad for its clicks."""

    def __init__(self, pad, *args):
        super().__init__(*args)
        self.pad = pad

    def send(self, *lines):
        os.write(self.pad, "".join(line + "\n" for line in lines).encode())

    def press(self, *buttons):
        self.send(*(f"button {b} {v}" for b in buttons for v in (1, 0)))

    def click_cells(self, *cells):
        presses, at = [], self.cursor
        for cell in cells:
            presses += [BUTTON_OF[name] for name in arrows(at, cell)]
            at = cell
        self.press(*presses)

    def wait_lines(self, count):
        """The next `count` key lines, an arrow's line joined to the one after it, as a click's
        keys stand on one line: each press of the pad is a line of its own."""
        def groups():
            lines, found, group, used = self.key_lines()[self.lines_seen:], [], [], 0
            for i, line in enumerate(lines):
                group.append(line)
                if line not in ARROWS:
                    found.append(" ".join(group))
                    group, used = [], i + 1
                    if len(found) == count:
                        return found, used
            return None

        got = wait_until(groups, TIMEOUT, 0.005)
        # Each press is judged by the screen as it stands, after the key of the one before.
        check(all(" " not in line for line in self.key_lines()), "every press of the pad is a poll's one key")
        if not got:
            return self.key_lines()[self.lines_seen:]
        self.lines_seen += got[1]
        return got[0]

    def raw_lines(self, count):
        lines = wait_until(lambda: len(self.key_lines()) >= self.lines_seen + count and self.key_lines(), TIMEOUT, 0.005)
        new = (lines or [])[self.lines_seen:self.lines_seen + count]
        self.lines_seen += len(new)
        return new

    def click_anywhere(self, what, point=None):
        self.press(A)
        lines = self.raw_lines(1)
        check(lines == ["enter"], f"{what}: A became {lines}")


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display(1280, 1024) as display:
        tmp = Path(tmp)
        # A table that every game beats, however long the handicap makes it: a name is asked.
        table = b'"Senki"," 99999"\r\n' * 9
        for name in ("drive", "ref-drive"):
            (tmp / name / "basic").mkdir(parents=True)
            (tmp / name / "basic" / "ragy").write_bytes(table)
        recording = tmp / "pad.txt"
        read_end, write_end = os.pipe()
        env = dict(display.env, HOME=str(tmp), RAGY_TEST_GAMEPAD_FD=str(read_end))
        game = subprocess.Popen([program, "--drive", str(tmp / "drive"), "--record", str(recording),
                                 "--scale", "2"], env=env, cwd=tmp, pass_fds=(read_end,))
        os.close(read_end)
        planner = Planner()
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            g = PadGame(write_end, display, window, recording, game.pid)
            g.title_is("the instructions")
            wait_until(lambda: any(display.shot(window).pixels), TIMEOUT)
            g.photograph("instructions")
            g.click_anywhere("A on the instructions")
            g.board = 1
            g.settle_board(set(), "board 1")
            g.title_is("board 1")

            # Back asks first, in the title and under the picture; another press takes the
            # question back; Back twice in a row is F10 and gives up.
            g.press(BACK)
            check(wait_until(lambda: "Back" in g.title(), TIMEOUT), f"Back asks first: {g.title()!r}")
            check(wait_until(g.notice_shown, TIMEOUT), "the question is written under the picture")
            check(len(g.key_lines()) == g.lines_seen, "and Back typed nothing")
            g.press(RIGHT)
            check(g.raw_lines(1) == ["right"], "the d-pad's right is the right arrow")
            check(wait_until(lambda: "Back" not in g.title(), TIMEOUT), "the press took the question back")
            g.press(BACK)
            wait_until(lambda: "Back" in g.title(), TIMEOUT)
            g.press(BACK)
            check(g.raw_lines(1) == ["f10"], "Back pressed twice is F10")
            g._box = None
            g.board, g.moves, g.since_flip = 0, 0, 0
            g.title_is("the instructions after F10")
            g.photograph("given-up")
            g.press(START)
            check(g.raw_lines(1) == ["enter"], "Start is Enter")
            g.board = 1
            g.settle_board(set(), "board 1 again")

            # The stick: inside its dead zone it gives nothing (Start's Enter comes alone);
            # held out, the arrow repeats; back at rest, the repeats stop.
            g.send(f"axis {LEFT_X} 12000")
            g.press(START)
            check(g.raw_lines(1) == ["enter"], "the stick in its dead zone gives no arrow")
            g.send(f"axis {LEFT_X} 32767")
            rights = wait_until(lambda: len(g.key_lines()) >= g.lines_seen + 3, TIMEOUT, 0.005)
            g.send(f"axis {LEFT_X} 0")
            check(rights, "the stick held right repeats the right arrow")
            g.press(START)  # a mark: the repeats before it are all there is
            lines = wait_until(lambda: "enter" in g.key_lines()[g.lines_seen:] and g.key_lines(), TIMEOUT, 0.005)
            new = lines[g.lines_seen:lines.index("enter", g.lines_seen)] if lines else []
            check(len(new) >= 3 and set(new) == {"right"}, f"the stick's keys are right arrows: {new}")
            g.lines_seen += len(new) + 1
            column = min(13, 1 + len(new))

            # A writer that never ends a line: the program holds no more of it than a line.
            rss = lambda: int(next(l for l in open(f"/proc/{game.pid}/status") if l.startswith("VmRSS:")).split()[1])
            before = rss()
            junk = b"x" * 65536
            for _ in range(256):  # 16 MiB
                os.write(write_end, junk)
            grown = rss() - before
            check(grown < 4096, f"16 MiB without a line end grew the program by {grown} KiB")
            g.send("")
            g.press(START)
            check(g.raw_lines(1) == ["enter"], "the pad is pressed again once the line ends")
            # Back to the first lamp, where a board starts.
            g.press(*[LEFT] * (column - 1))
            check(g.raw_lines(column - 1) == ["left"] * (column - 1), "the d-pad's left is the left arrow")
            g.photograph("stick")

            # The whole game.
            for board in range(1, 7):
                g.board = board
                g.play_board(planner, photograph_every=8)
                g.click_anywhere(f"A after board {board}")
                if board % 3 == 0:
                    g.photograph(f"half{board // 3}")
                    g.click_anywhere(f"A on the congratulation of board {board}")

            # The name is typed on the keyboard; then B answers N.
            display.focus(window)
            display.keys("P", "a", "d", "Return")
            buttons = wait_until(lambda: answer_buttons(display, window), TIMEOUT)
            check(buttons and len(buttons) == 2, f"the question, with its two buttons: {buttons}")
            g.lines_seen = len(g.key_lines())
            shot = display.shot(window)
            g.shots.append(("question", g.lines_seen, shot, picture_bounds(shot)))
            g.press(B)
            status = game.wait(timeout=TIMEOUT)
            check(status == 0, f"B at the question is N and ends the run, status {status}")
            check(g.key_lines()[-1:] == ["N"], f"the recording ends with N: {g.key_lines()[-1:]}")
        finally:
            os.close(write_end)
            if game.poll() is None:
                game.kill()
                game.wait()

        # The recording replayed headless, with a snapshot where each picture was taken.
        xharness.check_replayed(program, tmp, recording, g.shots)
        table = (tmp / "drive/basic/ragy").read_bytes()
        check(b'"Pad"' in table, f"the name typed is in the table: {table!r}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
