#!/usr/bin/python3
"""The game in a real terminal: tmux on a server of the test's own, keys sent with send-keys,
the screen read with capture-pane.

- The whole-game script replayed in the terminal (--terminal --script) ends with the table and
  the exit status of the same script played headless.
- A whole game played live by a bot that reads the board from the terminal's characters
  (7 rows of 13, O lit, . dark) and the figures from its words, with the name typed in UTF-8
  (a letter that the code page lacks, Backspace), recorded with --record: the recording
  replayed headless ends with the same table and status.
- Letters without their accents where the locale cannot encode them.
- The usual terminals' key sequences where TERM's description lacks them.
- Only what changed written to the terminal, for a screen reader.
- F10, a terminal too small and then large enough again, colour only without NO_COLOR.
- A line for standard error during the game shown after it.
- A wait for the table's lock told, and a SIGTERM during it held until the table is written;
  the terminal closed during it, the run waits on without spinning and keeps the result; with
  the lock held for good, a second Ctrl-C or F12 asks, and one more ends the run without it.
- The terminal given back as it was (its mode, the main screen, the cursor shown, the keypad
  left alone) after F12, SIGTERM, Ctrl-C, SIGHUP and a crash; a closed terminal ends the run.

usage: tmux_game_test.py RAGYINTA WHOLE_GAME_SCRIPT"""

import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from board_layout import COLUMNS, ROWS  # noqa: E402

CELLS = [(c, r) for r in range(1, ROWS + 1) for c in range(1, COLUMNS + 1)]
GRID_LEFT = 13  # the terminal's column of the board's first lamp (from 0)
TIMEOUT = 10.0
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_until(predicate, timeout=TIMEOUT, step=0.02):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


class Terminal:
    """One tmux pane of 80x27 on a server of its own, running a program under sh, which notes
    the terminal's mode before and after it and its exit status."""

    def __init__(self, tmp, name, command, env=None, size=(80, 27)):
        self.tmp, self.socket = Path(tmp), f"ragy-{os.getpid()}-{name}"
        self.status_file, self.before, self.after = (self.tmp / f"{name}.{x}" for x in ("status", "before", "after"))
        for f in (self.status_file, self.before, self.after):
            f.unlink(missing_ok=True)
        exports = "".join(f"export {k}='{v}'; " for k, v in (env or {}).items())
        script = (f"ulimit -c 0; trap : INT; {exports}stty -g > '{self.before}'; {command}; echo $? > '{self.status_file}.new'; "
                  f"stty -g > '{self.after}'; mv '{self.status_file}.new' '{self.status_file}'; sleep 600")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "g", "-x", str(size[0]), "-y", str(size[1]),
                  "sh", "-c", script)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True).stdout

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "g")

    def coloured(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", "g")

    def lines(self):
        return self.text().split("\n")

    def cursor(self):
        x, y = self.tmux("display", "-p", "-t", "g", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def flags(self):
        """The main screen is shown, the cursor is shown, the cursor keys and the keypad send
        their normal codes."""
        return self.tmux("display", "-p", "-t", "g", "#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}").split()

    def keys(self, *names):
        self.tmux("send-keys", "-t", "g", *names)

    def literal(self, text):
        self.tmux("send-keys", "-t", "g", "-l", text)

    def program_pid(self):
        shell = self.tmux("display", "-p", "-t", "g", "#{pane_pid}").strip()
        try:
            children = Path(f"/proc/{shell}/task/{shell}/children").read_text().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def status(self, timeout=TIMEOUT):
        if not wait_until(self.status_file.exists, timeout):
            return None
        return int(self.status_file.read_text())

    def given_back(self, what):
        check(self.before.exists() and self.after.exists() and self.before.read_text() == self.after.read_text(),
              f"{what}: the terminal's mode is as it was")
        check(self.flags() == ["0", "1", "0", "0"], f"{what}: main screen, cursor shown, keypad normal: {self.flags()}")

    def close(self):
        self.tmux("kill-server")


def shows(terminal, words, timeout=TIMEOUT):
    return wait_until(lambda: words in terminal.text(), timeout)


def block(c, r):
    return {(c + dc, r + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)
            if 1 <= c + dc <= COLUMNS and 1 <= r + dr <= ROWS}


class Planner:
    """For every lamp the switchings that invert it alone (GF(2)); a plan toward all lamps lit,
    leaving up to 8 dark where that makes it shorter."""

    def __init__(self):
        n = len(CELLS)
        index = {cell: i for i, cell in enumerate(CELLS)}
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
        self.alone = [sum(1 << j for j in range(n) if rhs[j] >> i & 1) for i in range(n)]

    def plan(self, lit):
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


def read_board(lines):
    """The lamps lit and the terminal's row of the board's first row, from the characters."""
    rows = [i for i, line in enumerate(lines) if re.fullmatch(r"[O.]{%d}" % COLUMNS, line[GRID_LEFT:GRID_LEFT + COLUMNS])]
    if len(rows) != ROWS or rows != list(range(rows[0], rows[0] + ROWS)):
        return None, None
    lit = {(c + 1, r + 1) for r, i in enumerate(rows) for c in range(COLUMNS) if lines[i][GRID_LEFT + c] == "O"}
    return lit, rows[0]


def switchings(text):
    found = re.search(r"Board (\d)/6, switchings (\d+)", text)
    return (int(found.group(1)), int(found.group(2))) if found else None


def play_live(terminal, name_keys):
    """Plays the game from its instructions to the end of its table, by what the terminal shows."""
    planner = Planner()
    boards_seen = set()
    for _ in range(5000):
        # The screen and its cursor are read once they stand still: a switching's lamps, figures
        # and line are written one after the other, the cursor going with the writing, and a
        # board or a cursor read between them would be planned wrong.
        text, cursor = terminal.text(), terminal.cursor()
        time.sleep(0.03)
        if (terminal.text(), terminal.cursor()) != (text, cursor):
            continue
        lines = text.split("\n")
        if terminal.status_file.exists():
            return boards_seen
        if "Arrows move, Space switches." in text:
            lit, top = read_board(lines)
            figures = switchings(text)
            if lit is None or figures is None:
                time.sleep(0.02)
                continue
            boards_seen.add(figures[0])
            x, y = cursor
            at = (x - GRID_LEFT + 1, y - top + 1)
            plan = planner.plan(lit)
            target = min(plan, key=lambda p: abs(p[0] - at[0]) + abs(p[1] - at[1]))
            (fc, fr), (tc, tr) = at, target
            keys = ["Right"] * max(0, tc - fc) + ["Left"] * max(0, fc - tc) + ["Down"] * max(0, tr - fr) + \
                ["Up"] * max(0, fr - tr) + ["Space"]
            terminal.keys(*keys)
            # The switching is done once the terminal counts it, or the board is over.
            wait_until(lambda: switchings(terminal.text()) != figures or
                       "Arrows move" not in terminal.text())
        elif "Type your name, then Enter." in text:
            for k in name_keys:
                (terminal.literal if k.startswith("=") else terminal.keys)(k.lstrip("="))
            wait_until(lambda: "Type your name" not in terminal.text())
        elif "I: a new game, N: the end." in text:
            terminal.keys("n")
            wait_until(terminal.status_file.exists)
        elif "Any key goes on." in text or "A folytatáshoz nyomj meg egy gombot" in text:
            terminal.keys("Space")
            wait_until(lambda: terminal.text() != text)
        else:
            time.sleep(0.02)
    return boards_seen


def headless(program, script, drive):
    return subprocess.run([program, "--headless", "--script", str(script), "--drive", str(drive)],
                          capture_output=True).returncode


def main():
    program, whole_game = sys.argv[1], Path(sys.argv[2])
    if not shutil.which("tmux"):
        print("SKIP: tmux is not installed (scripts/install-deps.sh test installs it)")
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)

        # The golden whole game, replayed in the terminal and headless.
        reference = headless(program, whole_game, tmp / "headless-drive")
        check(reference == 0, f"the whole game headless ends with status {reference}")
        t = Terminal(tmp, "replay", f"'{program}' --terminal --script '{whole_game}' --replay-speed 400 "
                     f"--drive '{tmp}/replay-drive' --snapshots '{tmp}/shots'")
        try:
            status = t.status(timeout=60)
            check(status == reference, f"the whole game replayed in the terminal ends with status {status}")
            same = (tmp / "replay-drive/basic/ragy").read_bytes() == (tmp / "headless-drive/basic/ragy").read_bytes()
            check(same, "its table is the headless run's, byte for byte")
            check((tmp / "shots/table.txt").exists(), "the script's snapshots are written")
            t.given_back("after the replay")
        finally:
            t.close()

        # A whole game played live, recorded. The bot's count of switchings depends on how the
        # screen is caught while it is written, and under load it may pass the first table's
        # last; a table of results that any game beats keeps the name entry in every run.
        record = tmp / "live.txt"
        beatable = b'"Senki"," 9999"\r\n' * 9
        for drive in ("live-drive", "record-drive"):
            (tmp / drive / "basic").mkdir(parents=True)
            (tmp / drive / "basic/ragy").write_bytes(beatable)
        t = Terminal(tmp, "live", f"'{program}' --terminal --drive '{tmp}/live-drive' --record '{record}'")
        try:
            check(shows(t, "A folytatáshoz nyomj meg egy gombot"), "the instructions are shown as text")
            t.keys("Space")
            check(shows(t, "Arrows move, Space switches."), "the first board waits for its keys")
            lit, top = read_board(t.lines())
            check(lit == set(), f"the first board's lamps are drawn dark: {lit}")
            check(top is not None and t.cursor() == (GRID_LEFT, top), f"the cursor is on lamp 1,1: {t.cursor()}")
            check("Felad:F10" in t.text() and "Kilép:F12" in t.text(), "the key boxes are in words")
            coloured = t.coloured()
            check("\x1b[3" in coloured or "\x1b[9" in coloured, "the terminal has colours, and they are used")
            # Only what changed is written: a move of the cursor is the cursor's move, a switching
            # its lamps, its figures and its line, never the whole screen.
            written = tmp / "written.bin"
            t.tmux("pipe-pane", "-t", "g", "-o", f"cat >> '{written}'")
            wait_until(written.exists)
            t.keys("Right")
            check(wait_until(lambda: t.cursor() == (GRID_LEFT + 1, top)), f"Right moves the cursor: {t.cursor()}")
            time.sleep(0.3)
            moved = written.read_bytes()
            check(0 < len(moved) <= 16, f"a move writes the cursor's move alone: {moved!r}")
            t.keys("Space")
            check(shows(t, "Switched row 1, column 2: lit 6."), "a switching is said on its own line")
            time.sleep(0.3)
            switched = written.read_bytes()[len(moved):]
            t.tmux("pipe-pane", "-t", "g")
            check(b"Switched row 1, column 2: lit 6." in switched and len(switched) < 400,
                  f"a switching writes {len(switched)} bytes, what changed")
            lit, _ = read_board(t.lines())
            check(lit == {(c, r) for c in (1, 2, 3) for r in (1, 2)}, f"the six lamps it lit are drawn lit: {lit}")
            # Too narrow: said so; wide enough again: the board as it was.
            t.tmux("resize-window", "-t", "g", "-x", "70")
            check(shows(t, "The terminal is 70x27; the game needs 80x25."), "a terminal too small is told so")
            t.tmux("resize-window", "-t", "g", "-x", "80")
            check(shows(t, "Switched row 1, column 2: lit 6."), "the board is back at 80 columns")
            t.keys("F10")
            check(shows(t, "A folytatáshoz nyomj meg egy gombot"), "F10 gives up: the instructions again")
            name = ["=Kis Ő Pálx", "BSpace", "Enter"]
            boards = play_live(t, name)
            check(boards == {1, 2, 3, 4, 5, 6}, f"the bot played the six boards: {sorted(boards)}")
            status = t.status()
            check(status == 0, f"N at the end ends the live game with status {status}")
            t.given_back("after the live game")
        finally:
            t.close()
        table = (tmp / "live-drive/basic/ragy").read_bytes()
        check(b'"Kis \x99 P\xa0l"' in table,
              f"the name typed, Ő as its stand-in Ö, Backspace heeded, is in the table: {table!r}")
        replayed = headless(program, record, tmp / "record-drive")
        check(replayed == 0, f"the recording replayed headless ends with status {replayed}")
        check((tmp / "record-drive/basic/ragy").read_bytes() == table, "with the live game's table, byte for byte")

        # No colour where NO_COLOR is set, nor with the contrast palette, which leaves the terminal
        # its own colours; the lamps told apart all the same. Started plainly with no display
        # named: the terminal all the same.
        for name, command, env, what in [
                ("plain", f"unset DISPLAY WAYLAND_DISPLAY; '{program}' --drive '{tmp}/plain-drive'", {"NO_COLOR": "1"},
                 "started plainly with no display, the game is in the terminal, with no colour under NO_COLOR"),
                ("contrast", f"'{program}' --terminal --palette contrast --drive '{tmp}/contrast-drive'", {},
                 "--palette contrast: the game is in the terminal's own colours")]:
            t = Terminal(tmp, name, command, env=env)
            try:
                shows(t, "A folytatáshoz")
                t.keys("Space", "Right", "Space")
                shows(t, "lit 6.")
                coloured = t.coloured()
                check("Arrows move" in coloured and not re.search(r"\x1b\[[0-9;]*(3[0-7]|9[0-7]|38;)", coloured), what)
                check("OOO" in t.text(), f"{name}: the lamps are told apart by their characters")
                t.keys("F12")
                check(t.status() == 0, f"{name}: F12 ends the run with status 0")
                t.given_back(f"{name}: after F12")
            finally:
                t.close()

        # A line for standard error during the game (a recording lost) is shown once the game's
        # screen has gone, as well as in a notice on it.
        t = Terminal(tmp, "errors", f"'{program}' --terminal --drive '{tmp}/errors-drive' --record '{tmp}/no/r.txt'")
        try:
            check(shows(t, "a felvétel elveszett"), "a recording lost is told in a notice, in both languages")
            t.keys("F12")
            status = t.status()
            check(status == 1, f"a run whose recording is lost ends with status {status}")
            check(shows(t, "ragyinta: " + str(tmp / "no/r.txt") + ": the recording is lost"),
                  "its line on standard error stays on the terminal after the game")
            t.given_back("after a run with its recording lost")
        finally:
            t.close()

        # The game ends while another game holds the table's lock: the terminal says that it
        # waits, a SIGTERM meanwhile waits for the table to be written.
        lines = [line for line in whole_game.read_text().splitlines() if not line.startswith("snapshot")]
        upto = lines.index("key enter", lines.index("type Kis Pál"))
        (tmp / "to-the-table.txt").write_text("\n".join(lines[:upto + 1]) + "\n")
        drive = tmp / "lock-drive"
        headless(program, "/dev/null", drive)
        before = (drive / "basic/ragy").read_bytes()
        with open(drive / "basic/.ragy.lock", "a+") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            t = Terminal(tmp, "lock", f"'{program}' --terminal --script '{tmp}/to-the-table.txt' --replay-speed 1000 "
                         f"--drive '{drive}'")
            try:
                check(shows(t, "Waiting for another game to finish writing", 60), "the wait for the table is told")
                os.kill(t.program_pid(), 15)
                check(t.status(1.5) is None, "a SIGTERM during the wait does not end the run before the table is written")
                check((drive / "basic/ragy").read_bytes() == before, "nothing is written while the lock is held")
                fcntl.flock(lock, fcntl.LOCK_UN)
                status = t.status()
                check(status == 0, f"the SIGTERM ends the run once the table is written: status {status}")
                check(b'"Kis P\xa0l"' in (drive / "basic/ragy").read_bytes(), "the result is kept")
                t.given_back("after the wait")
            finally:
                t.close()

            # The lock held for good: a second Ctrl-C or F12 says that the result will not be
            # kept, and one more ends the run without it.
            for number, (first, second, third) in enumerate((("C-c", "C-c", "C-c"), ("F12", "C-c", "F12"),
                                                             ("C-c", "F12", "F12"))):
                fcntl.flock(lock, fcntl.LOCK_EX)
                before = (drive / "basic/ragy").read_bytes()
                record = tmp / f"held{number}.txt"
                t = Terminal(tmp, f"held{number}", f"'{program}' --terminal --script '{tmp}/to-the-table.txt' "
                             f"--replay-speed 1000 --drive '{drive}' --record '{record}'")
                try:
                    check(shows(t, "Waiting for another game to finish writing", 60), "the wait for the table is told")
                    t.keys(first)
                    check(t.status(1) is None, f"{first}: the run waits on")
                    t.keys(second)
                    check(shows(t, "Ctrl+C or F12 again to quit now", 5) and t.status(0.5) is None,
                          f"{second} then says that the result will not be kept, and waits on")
                    t.keys(third)
                    status = t.status()
                    check(status == 0, f"{third} then ends the run while the lock is held: status {status}")
                    t.given_back(f"after {first}, {second}, {third} during the wait")
                finally:
                    t.close()
                    fcntl.flock(lock, fcntl.LOCK_UN)
                check((drive / "basic/ragy").read_bytes() == before, "and the result is not kept")
                check(record.exists() and "while the table was locked: the result is not kept" in record.read_text(),
                      "the recording says so")

            # The terminal closed during the wait: the run waits on without spinning, and keeps
            # the result once the lock is let go.
            fcntl.flock(lock, fcntl.LOCK_EX)
            before = (drive / "basic/ragy").read_bytes()
            t = Terminal(tmp, "lock-hangup", f"'{program}' --terminal --script '{tmp}/to-the-table.txt' "
                         f"--replay-speed 1000 --drive '{drive}'")
            pid = None
            try:
                check(shows(t, "Waiting for another game to finish writing", 60), "the wait for the table is told")
                pid = t.program_pid()
            finally:
                t.close()

            def cpu_seconds():
                fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
                return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
            alive = pid is not None and Path(f"/proc/{pid}").exists()
            if alive:
                start = cpu_seconds()
                time.sleep(2)
                used = cpu_seconds() - start
                check(used < 0.5, f"the terminal closed during the wait: the run waits without spinning ({used:.2f} s of 2)")
            check(alive and (drive / "basic/ragy").read_bytes() == before, "and writes nothing while the lock is held")
            fcntl.flock(lock, fcntl.LOCK_UN)
            gone = wait_until(lambda: not Path(f"/proc/{pid}").exists() or
                              Path(f"/proc/{pid}/stat").read_text().split()[2] == "Z")
            check(gone and (drive / "basic/ragy").read_bytes().count(b'"Kis P\xa0l"') == 2,
                  "once the lock is let go the result is kept and the run ends")

        # TERM naming a lesser terminal than tmux: its arrows and F12 arrive all the same.
        t = Terminal(tmp, "vt100", f"'{program}' --terminal --drive '{tmp}/vt100-drive'", env={"TERM": "vt100"})
        try:
            shows(t, "A folytatáshoz")
            t.keys("Space")
            shows(t, "Arrows move")
            t.keys("Right", "Down", "Space")
            check(shows(t, "Switched row 2, column 2: lit 9."), "under TERM=vt100 the arrows move the cursor")
            t.keys("F12")
            check(t.status() == 0, "and F12 ends the run")
            t.given_back("after TERM=vt100")
        finally:
            t.close()

        # Every way out gives the terminal back.
        for number, (what, send, expected) in enumerate((
                ("SIGTERM", lambda t: os.kill(t.program_pid(), 15), 0),
                ("Ctrl-C", lambda t: t.keys("C-c"), 0),
                ("SIGHUP", lambda t: os.kill(t.program_pid(), 1), 0),
                ("a crash (SIGSEGV)", lambda t: os.kill(t.program_pid(), 11), None))):
            t = Terminal(tmp, f"signal{number}", f"'{program}' --terminal --drive '{tmp}/signal-drive'")
            try:
                shows(t, "A folytatáshoz")
                t.keys("Space")
                shows(t, "Arrows move")
                send(t)
                status = t.status()
                check(status == expected if expected is not None else status not in (None, 0),
                      f"{what} ends the run with status {status}")
                t.given_back(f"after {what}")
            finally:
                t.close()

        # The terminal closed under the game, as by a lost ssh connection: the game ends.
        # Started plainly with a display that is not there: the window cannot open, the terminal can.
        # In a locale whose character set lacks the accented letters, they are shown without.
        t = Terminal(tmp, "hangup", f"'{program}' --drive '{tmp}/hangup-drive'",
                     env={"DISPLAY": ":4242", "LC_ALL": "C"})
        check(shows(t, "A folytatashoz"), "with no window to open, the game starts in the terminal")
        check("Egy 13x7 jatekmezon felgyujtani a lampakat." in t.text(), "in the C locale, plain letters")
        pid = t.program_pid()
        t.close()
        gone = wait_until(lambda: not Path(f"/proc/{pid}").exists() or
                          Path(f"/proc/{pid}/stat").read_text().split()[2] == "Z")
        check(pid is not None and gone, "a terminal closed under the game ends it")
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
