#!/usr/bin/python3
"""A whole game in a real window on a private Xvfb server, played by mouse clicks alone
(xdotool): a click ends the instructions, clicks on lamps play six boards through the
handicap of the second half, a click ends every wait, the I button under the picture starts
a new game, the Felad:F10 box gives up, and the Kilép:F12 box, pressed twice, quits. At every
step the window's title shows the board and the switchings, and each click is recorded as
the keys it became. The recording is then replayed headless with snapshot lines at the
steps where the window was photographed: every snapshot matches the window's picture.

usage: click_game_test.py RAGYINTA"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import picture_box, wait_until, window_point, check, verdict  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from board_layout import COLUMNS, ROWS  # noqa: E402

CELLS = [(c, r) for c in range(1, COLUMNS + 1) for r in range(1, ROWS + 1)]
LIT = {0xFF55FF, 0x55FF55}      # a lit lamp's disc on the field, and under the cursor
UNLIT = {0x55FFFF, 0xFF5555}    # the field inside an unlit ring, and under the cursor
DOT = "\u00b7"
NOTICE = 0xFF5555               # the ink of a notice under the picture
TIMEOUT = 10.0


def block(c, r):
    """The cells a switching at (c, r) inverts."""
    return {(c + dc, r + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)
            if 1 <= c + dc <= COLUMNS and 1 <= r + dr <= ROWS}


class Planner:
    """For every lamp, the switchings that invert it alone (GF(2)); a plan toward all lamps
    lit leaves up to 8 dark where that makes it shorter."""

    def __init__(self):
        n = len(CELLS)
        index = {cell: i for i, cell in enumerate(CELLS)}
        # Lamp i is inverted by the switchings of rows[i]; the identity is carried along.
        rows = [sum(1 << index[s] for s in CELLS if cell in block(*s)) for cell in CELLS]
        rhs = [1 << i for i in range(n)]
        for col in range(n):
            pivot = next(k for k in range(col, n) if rows[k] >> col & 1)
            rows[col], rows[pivot] = rows[pivot], rows[col]
            rhs[col], rhs[pivot] = rhs[pivot], rhs[col]
            for k in range(n):
                if k != col and rows[k] >> col & 1:
                    rows[k] ^= rows[col]
                    rhs[k] ^= rhs[col]
        # Switching j is needed for lamp i exactly when bit i of rhs[j] is set.
        self.alone = [sum(1 << j for j in range(n) if rhs[j] >> i & 1) for i in range(n)]

    def plan(self, lit):
        """The switchings, as cells, that bring `lit` (a set of cells) to 83 or more lit."""
        dark = [i for i, cell in enumerate(CELLS) if cell not in lit]
        plan = 0
        for i in dark:
            plan ^= self.alone[i]
        for _ in range(8):
            best = min(dark, key=lambda i: bin(plan ^ self.alone[i]).count("1"), default=None)
            if best is None or bin(plan ^ self.alone[best]).count("1") >= bin(plan).count("1"):
                break
            dark.remove(best)
            plan ^= self.alone[best]
        return [CELLS[j] for j in range(len(CELLS)) if plan >> j & 1]


def arrows(frm, to):
    """The key names of the recording for the keys that bring the cursor from `frm` to `to`."""
    (fc, fr), (tc, tr) = frm, to
    return ["right"] * max(0, tc - fc) + ["left"] * max(0, fc - tc) + ["down"] * max(0, tr - fr) + \
        ["up"] * max(0, fr - tr) + ["space"]


class Game:
    """The program's window, its recording and what the test knows of the game."""

    def __init__(self, display, window, recording, pid):
        self.display, self.window, self.recording, self.pid = display, window, recording, pid
        self.lines_seen = 0
        self.board, self.moves, self.since_flip = 0, 0, 0
        self.cursor = (1, 1)
        self.lit = set()
        self.shots = []   # (name, key lines before it, Picture, box or None: read from the picture)
        self._box = None

    # The window.
    def box(self):
        """Where the window shows the picture, read from the screen while a board is shown (its
        field is lit out to the picture's edges); kept while the window keeps its size."""
        size = self.display.size(self.window)
        if self._box is None or self._box[0] != size:
            self._box = (size, picture_box(self.display.shot(self.window)))
        return self._box[1]

    def point(self, sx, sy):
        return window_point(self.box(), 320, 200, sx, sy)

    def notice_shown(self):
        """Whether a notice is written under the picture (the page's light red, below the
        picture's bottom); the picture is then read from its bounds, not its lit extent."""
        shot = self.display.shot(self.window)
        box = picture_bounds(shot)
        shown = shot.pixels[(box[1] + box[3]) * shot.width:].count(NOTICE) > 50
        # While no notice is shown the picture is read again as before, from its lit extent.
        self._box = (self.display.size(self.window), box) if shown else None
        return shown

    def click_at(self, *points):
        """Left clicks at window points, all in one go: each waits in the program until the
        keys of the one before are taken."""
        args = []
        for x, y in points:
            args += ["mousemove", "--window", str(self.window.id), str(x), str(y), "click", "--delay", "0", "1"]
        subprocess.run(["xdotool", *args], env=self.display.env, check=True)

    def drag(self, *strokes):
        """Presses of the left button that move through the window points of each stroke
        before they are let go, all in one go."""
        args = []
        for points in strokes:
            (x, y), rest = points[0], points[1:]
            args += ["mousemove", "--window", str(self.window.id), str(x), str(y), "mousedown", "1"]
            for x, y in rest:
                args += ["mousemove", "--window", str(self.window.id), str(x), str(y)]
            args += ["mouseup", "1"]
        subprocess.run(["xdotool", *args], env=self.display.env, check=True)

    def click_cells(self, *cells):
        self.click_at(*(self.point(16 * c + 47, 16 * r + 51) for c, r in cells))

    def title(self):
        return self.display.title(self.window)

    def expected_title(self):
        return "ragyinta" if self.board == 0 else f"ragyinta {DOT} {self.board}/6 {DOT} {self.moves}"

    def read_lamps(self):
        """The lit cells as the window shows them, or None while a lamp shows neither look."""
        box = self.box()
        points = {cell: window_point(box, 320, 200, 16 * cell[0] + 45, 16 * cell[1] + 51) for cell in CELLS}
        x0, y0 = min(x for x, _ in points.values()), min(y for _, y in points.values())
        x1, y1 = max(x for x, _ in points.values()), max(y for _, y in points.values())
        # One request for the area, and only the pixels looked at are decoded.
        width = x1 - x0 + 1
        data = self.window.get_image(x0, y0, width, y1 - y0 + 1, self.display.X.ZPixmap, 0xFFFFFFFF).data
        lit = set()
        for cell, (x, y) in points.items():
            i = ((y - y0) * width + (x - x0)) * 4
            colour = data[i + 2] << 16 | data[i + 1] << 8 | data[i]
            if colour in LIT:
                lit.add(cell)
            elif colour not in UNLIT:
                return None
        return lit

    # The recording.
    def key_lines(self):
        text = xharness.recording_text(self.pid, self.recording)
        return [line[4:] for line in text.splitlines() if line.startswith("key ")]

    def wait_lines(self, count):
        """The next `count` key lines, once the program has written them."""
        lines = wait_until(lambda: len(self.key_lines()) >= self.lines_seen + count and self.key_lines(), TIMEOUT, 0.005)
        new = (lines or [])[self.lines_seen:]
        self.lines_seen += len(new)
        return new

    def photograph(self, name):
        """The window's picture now, to compare with the headless run's snapshot later."""
        self.shots.append((name, self.lines_seen, self.display.shot(self.window), None))

    def title_is(self, what):
        ok = wait_until(lambda: self.title() == self.expected_title(), TIMEOUT, 0.005)
        check(ok, f"{what}: the title is {self.title()!r}, {self.expected_title()!r} expected")
        return ok

    # The game.
    def settle_board(self, expected, what):
        """Waits until the lamps show `expected`, but for at most one cell (a handicap flip);
        gives that cell or None."""
        seen = None

        def shown():
            nonlocal seen
            seen = self.read_lamps()
            return seen is not None and len(seen ^ expected) <= 1

        if not wait_until(shown, TIMEOUT, 0.005):
            raise AssertionError(f"{what}: the lamps never showed the expected board "
                                 f"({None if seen is None else len(seen ^ expected)} differ)")
        time.sleep(0.01)
        again = self.read_lamps()
        if again != seen:
            raise AssertionError(f"{what}: the lamps changed after they had settled")
        flipped = seen ^ expected
        return next(iter(flipped)) if flipped else None

    def play_board(self, planner, photograph_every):
        target = 81 + (self.board - 1) % 3
        second_half = self.board >= 4
        self.cursor, self.lit = (1, 1), set()
        fresh = set()
        if second_half and self.since_flip >= 3:
            flip = self.settle_board(fresh, f"board {self.board} starts with a flip")
            check(flip is not None, f"board {self.board} starts with a handicap flip: {flip}")
            self.since_flip = 0
            self.lit = {flip} if flip else set()
            forced = flip == self.cursor
        else:
            check(self.settle_board(fresh, f"board {self.board}") is None, f"board {self.board} starts dark")
            forced = False
        batches = 0
        while True:
            # One click at a time in the first half; in the second, the switchings up to the
            # next flip in one burst, each click held by the program until the keys of the one
            # before are taken. A burst stops at the switching that wins.
            room = 3 - self.since_flip if second_half else 1
            cells = [self.cursor] if forced else []
            lit = set(self.lit)
            for cell in cells:
                lit ^= block(*cell)
            while len(cells) < room and len(lit) < target:
                plan = planner.plan(lit)
                at = cells[-1] if cells else self.cursor
                nxt = min(plan, key=lambda p: abs(p[0] - at[0]) + abs(p[1] - at[1])) if plan else at
                cells.append(nxt)
                lit ^= block(*nxt)
            cells = cells[:max(1, room)]
            if not cells:
                # A flip brought the board to its target, which only a switching can win.
                cells = [self.cursor]
            won_at = None
            lit = set(self.lit)
            for i, cell in enumerate(cells):
                lit ^= block(*cell)
                if len(lit) >= target:
                    won_at = i
                    break
            if won_at is not None:
                cells = cells[:won_at + 1]
            self.click_cells(*cells)
            lines = self.wait_lines(len(cells))
            expected_lines, at = [], self.cursor
            for cell in cells:
                expected_lines.append(" ".join(arrows(at, cell)))
                at = cell
            if lines != expected_lines:
                check(False, f"board {self.board}: the clicks became {lines}, {expected_lines} expected")
                raise AssertionError("the clicks became other keys")
            self.moves += len(cells)
            self.since_flip += len(cells)
            self.cursor = cells[-1]
            expected = set(self.lit)
            for cell in cells:
                expected ^= block(*cell)
            flip = self.settle_board(expected, f"board {self.board}, {self.moves} switchings")
            won = won_at is not None
            flip_due = second_half and not won and self.since_flip >= 3
            if (flip is not None) != flip_due:
                check(False, f"board {self.board}: a flip {flip} where {'one' if flip_due else 'none'} was due")
                raise AssertionError("the flips came otherwise")
            if flip is not None:
                expected ^= {flip}
                self.since_flip = 0
            # The lamp under the resting cursor flipped: switching it where it stands takes
            # the picture under the cursor again, so leaving it later leaves no smudge.
            forced = flip == self.cursor
            self.lit = expected
            if not self.title_is(f"board {self.board} after {self.moves} switchings"):
                raise AssertionError("the title is wrong")
            batches += 1
            if won:
                self.photograph(f"won{self.board}")
                return
            if batches % photograph_every == 0:
                self.photograph(f"b{self.board}m{self.moves}")

    def click_anywhere(self, what, point=None):
        """A click that ends a wait for any key: it must become Enter, and only that."""
        self.click_at(point or (self.display.size(self.window)[0] // 2, self.display.size(self.window)[1] // 2))
        lines = self.wait_lines(1)
        check(lines == ["enter"], f"{what}: the click became {lines}")


def grey_runs(shot, y):
    """The runs of the buttons' grey on row y, as (x, width), wider than 10 pixels."""
    runs, start = [], None
    for x in range(shot.width + 1):
        grey = x < shot.width and shot.at(x, y) == 0xAAAAAA
        if grey and start is None:
            start = x
        elif not grey and start is not None:
            if x - start > 10:
                runs.append((start, x - start))
            start = None
    return runs


def answer_buttons(display, window):
    """The two grey buttons under the picture, as window boxes (x, y, w, h), found from the
    bottom of the window up."""
    shot = display.shot(window)
    rows = []
    for y in range(shot.height - 1, shot.height // 2, -1):
        runs = grey_runs(shot, y)
        if len(runs) == 2:
            rows.append((y, runs))
        elif rows:
            break
    if not rows:
        return []
    bottom, top = rows[0][0], rows[-1][0]
    return [(x, top, width, bottom - top + 1) for x, width in rows[len(rows) // 2][1]]


def picture_bounds(shot):
    """The box of the picture near the top of the window: in the middle column, from the first
    row that is not black down to the next black one."""
    middle = shot.width // 2
    top = next((y for y in range(shot.height) if shot.at(middle, y) != 0), 0)
    height = next((y for y in range(top, shot.height) if shot.at(middle, y) == 0), shot.height) - top
    row = shot.pixels[(top + height // 2) * shot.width:(top + height // 2 + 1) * shot.width]
    xs = [x for x, colour in enumerate(row) if colour != 0]
    return (xs[0], top, xs[-1] - xs[0] + 1, height)


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display(1280, 1024) as display:
        tmp = Path(tmp)
        # A table of nine rows of 0 switchings, never beaten: the game goes on to its question
        # with no name to type.
        table = b'"Senki"," 0"\r\n' * 9
        for name in ("drive", "ref-drive"):
            (tmp / name / "basic").mkdir(parents=True)
            (tmp / name / "basic" / "ragy").write_bytes(table)
        recording = tmp / "clicks.txt"
        env = dict(display.env, HOME=str(tmp))
        game = subprocess.Popen([program, "--drive", str(tmp / "drive"), "--record", str(recording),
                                 "--scale", "2"], env=env, cwd=tmp)
        planner = Planner()
        try:
            window = display.wait_mapped(game.pid)
            g = Game(display, window, recording, game.pid)
            g.title_is("the instructions")
            # The first picture has no key line before it: it is there once the text is.
            wait_until(lambda: any(display.shot(window).pixels), TIMEOUT)
            g.photograph("instructions")

            # The hand over a lamp, once a board is shown.
            g.click_anywhere("a click on the instructions")
            g.board = 1
            g.settle_board(set(), "board 1")
            g.title_is("board 1")
            g.photograph("board1")

            display.x.xfixes_query_version()

            def cursor_image():
                return list(display.x.xfixes_get_cursor_image(window).cursor_image)

            def pointer_to(sx, sy):
                x, y = g.point(sx, sy)
                subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(x), str(y)],
                               env=display.env, check=True)

            subprocess.run(["xdotool", "mousemove", "1270", "1010"], env=display.env, check=True)
            plain = wait_until(cursor_image, TIMEOUT)  # the desktop's own, outside the window
            pointer_to(10, 100)
            check(wait_until(lambda: cursor_image() == plain, TIMEOUT), "the plain pointer over the panel")
            pointer_to(16 * 5 + 47, 16 * 3 + 51)
            check(wait_until(lambda: cursor_image() != plain, TIMEOUT), "the pointer is a hand over a lamp")
            pointer_to(10, 100)
            check(wait_until(lambda: cursor_image() == plain, TIMEOUT), "and the plain one over the panel again")

            # A press that moves more than a few pixels before it is let go is a swipe, not a
            # press, also when it comes back to where it went down; one that moves 3 pixels is a
            # press where it went down.
            (x, y), (x2, y2) = g.point(16 * 5 + 47, 16 * 5 + 51), g.point(71, 66)
            g.drag([(x, y), (x + 6, y), (x + 12, y + 4), (x + 24, y + 8)], [(x, y), (x, y + 20)],
                   [(x, y), (x + 20, y), (x, y)])
            # A click one pixel beside the frame gives no key; one on a grid line and one on the
            # frame go to the nearest lamp (a grid line to the lamp before it).
            g.click_at(g.point(264, 100), g.point(100, 172))
            g.drag([(x2, y2), (x2 + 3, y2)])
            g.click_at(g.point(55, 100))
            g.click_cells((3, 2))
            lines = g.wait_lines(3)
            check(lines == ["space", "down down space", "right right up space"],
                  f"swipes and beside the frame nothing; a grid line and the frame their nearest lamps: {lines}")
            g.moves, g.since_flip, g.cursor = 3, 3, (3, 2)
            g.settle_board(block(1, 1) ^ block(1, 3) ^ block(3, 2), "the first switchings")
            g.title_is("three switchings")
            g.photograph("first-switching")

            # Felad:F10 asks first, in the title and under the picture; a second click on it is
            # F10 and gives up: the instructions again, and the game counts from zero.
            g.click_at(g.point(60, 12))
            check(wait_until(lambda: "Felad:F10" in g.title(), TIMEOUT), f"Felad:F10 asks first: {g.title()!r}")
            check(wait_until(g.notice_shown, TIMEOUT), "the question is written under the picture")
            g.click_at(g.point(60, 12))
            check(g.wait_lines(1) == ["f10"], "the Felad:F10 box clicked twice is F10")
            g._box = None  # the question has gone with the board: the picture is whole again
            g.board, g.moves, g.since_flip = 0, 0, 0
            g.title_is("the instructions after F10")
            g.photograph("given-up")
            g.click_anywhere("a click on the instructions")

            # The whole game.
            for board in range(1, 7):
                g.board = board
                g.play_board(planner, photograph_every=8)
                if board == 1:
                    # In the wait after a won board the boxes act as their keys do: Kilép asks,
                    # and does not go on as Enter would.
                    g.click_at(g.point(270, 12))
                    check(wait_until(lambda: "Kil\u00e9p:F12" in g.title(), TIMEOUT),
                          f"after a won board Kilép:F12 asks: {g.title()!r}")
                    check(len(g.key_lines()) == g.lines_seen, "and types nothing")
                    # The click that takes the question back does only that.
                    g.click_at(g.point(16 * 7 + 47, 16 * 4 + 51))
                    check(wait_until(lambda: not g.notice_shown(), TIMEOUT), "the click took the question back")
                    check(not wait_until(lambda: len(g.key_lines()) > g.lines_seen, 1),
                          f"and typed nothing: {g.key_lines()[g.lines_seen:]}")
                g.click_anywhere(f"a click after board {board}", g.point(16 * 7 + 47, 16 * 4 + 51))
                if board % 3 == 0:
                    g.photograph(f"half{board // 3}")
                    g.click_anywhere(f"a click on the congratulation of board {board}")

            # The question: the two buttons under the picture; a click on the picture gives nothing.
            buttons = wait_until(lambda: answer_buttons(display, window), TIMEOUT)
            check(buttons and len(buttons) == 2, f"two buttons under the picture: {buttons}")
            shot = display.shot(window)
            box = picture_bounds(shot)
            check(box[1] + box[3] <= buttons[0][1], f"the picture {box} lies above the buttons {buttons}")
            g.shots.append(("question", g.lines_seen, shot, box))
            if buttons:
                bx, by, bw, bh = buttons[0]
                g.click_at((box[0] + box[2] // 2, box[1] + box[3] // 2), (bx + bw // 2, by + bh // 2))
                check(g.wait_lines(1) == ["I"], "a click on the picture gives nothing, the left button I")
            g.board, g.moves, g.since_flip = 0, 0, 0
            g.title_is("the instructions of a new game")
            check(wait_until(lambda: not answer_buttons(display, window), TIMEOUT), "the buttons are gone")
            g.photograph("new-game")
            g.click_anywhere("a click on the instructions")
            g.board = 1

            # Kilép:F12 asks first; another click takes the question back; twice in a row quits.
            g.settle_board(set(), "board 1 of the new game")
            quit_box = g.point(270, 12)
            g.click_at(quit_box)
            asked = wait_until(lambda: "Kil\u00e9p:F12" in g.title(), TIMEOUT)
            check(asked, f"a click on Kilép:F12 asks in the title: {g.title()!r}")
            check(wait_until(g.notice_shown, TIMEOUT), "and under the picture")
            box_asked = picture_bounds(display.shot(window))
            g.click_cells((1, 1))
            check(wait_until(lambda: not g.notice_shown(), TIMEOUT), "another click takes the question back")
            check(not wait_until(lambda: len(g.key_lines()) > g.lines_seen, 1),
                  f"and switches nothing: {g.key_lines()[g.lines_seen:]}")
            box_after = picture_bounds(display.shot(window))
            check(box_after == box_asked, f"the picture stays where it was with the question: {box_after}, {box_asked}")
            g.click_cells((1, 1))
            check(g.wait_lines(1) == ["space"], "the next click is a switching again")
            g.moves = 1
            g.title_is("after the question was taken back")
            check(wait_until(lambda: not g.notice_shown(), TIMEOUT), "the question is gone from under the picture")
            g.click_at(quit_box)
            wait_until(lambda: "Kil\u00e9p:F12" in g.title(), TIMEOUT)
            g.click_at(quit_box)
            status = game.wait(timeout=TIMEOUT)
            check(status == 0, f"Kilép:F12 clicked twice ends the run with status {status}")
            check(g.key_lines()[-1:] == ["f12"], f"the recording ends with F12: {g.key_lines()[-1:]}")
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()

        # The recording replayed headless, with a snapshot where each picture was taken.
        xharness.check_replayed(program, tmp, recording, g.shots)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
