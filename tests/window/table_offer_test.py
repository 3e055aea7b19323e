#!/usr/bin/python3
"""A table of best results that cannot be read, in a real window: the start names the file by
its real path and says what is wrong with it, on standard error and in the window (its title
and the notice under the picture), and offers to set it aside. F9 asks first, as a press on
Felad or Kilép does; another key takes the question back and goes to the game; a second F9 in
a row renames the damaged file beside it (never deletes it) and lays down the first table, and
no F9 reaches the game. A game played on after that keeps its result. While another game
holds the drive's lock, the window says that it waits.

usage: table_offer_test.py RAGYINTA"""

import fcntl
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, verdict, wait_until  # noqa: E402

GOLDEN = Path(__file__).resolve().parent.parent / "golden" / "whole_game.script"
NOTICE = 0xFF5555  # the ink of a notice
WAITING = "Waiting for another game to finish writing the table"
DAMAGED = b'"Senki"," 1"\r\n"cut'


def damaged_drive(path):
    (path / "basic").mkdir(parents=True)
    (path / "basic" / "ragy").write_bytes(DAMAGED)
    return path / "basic" / "ragy"


def beside(table):
    """The files beside the table other than itself and its lock."""
    return sorted(p for p in table.parent.iterdir() if p.name not in (table.name, "." + table.name + ".lock"))


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        fresh = tmp / "fresh"
        subprocess.run([program, "--headless", "--script", "/dev/null", "--drive", str(fresh)])  # ends at once, status 3
        first_table = (fresh / "basic" / "ragy").read_bytes()
        env = dict(display.env, HOME=str(tmp))

        # The offer, asked and taken back, then taken.
        table = damaged_drive(tmp / "drive")
        recording = tmp / "offer.txt"
        game = subprocess.Popen([program, "--drive", str(tmp / "drive"), "--record", str(recording)], env=env,
                                stderr=subprocess.PIPE, text=True)
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            title = lambda: display.title(window)  # noqa: E731
            told = wait_until(lambda: "cannot be read" in title(), 10)
            check(told and str(table) in title() and "Input past end of file" in title() and "F9" in title()
                  and "\\basic" not in title(), f"the title names the real path, the fault and F9: {title()!r}")
            check(wait_until(lambda: display.shot(window).pixels.count(NOTICE) > 200, 10),
                  "the notice is drawn under the picture")
            display.keys("space")
            check(wait_until(lambda: "1/6" in title(), 10), f"a key goes to the game: {title()!r}")
            check("cannot be read" in title(), "and the offer stands")
            check(wait_until(lambda: "The table cannot be read: F9" in title(), 10),
                  f"after its time, as a short reminder that fits under the picture: {title()!r}")
            display.keys("F9")
            check(wait_until(lambda: "Press F9 again" in title(), 10), f"F9 asks first: {title()!r}")
            check(table.read_bytes() == DAMAGED, "and changes nothing yet")
            display.keys("Right")
            check(wait_until(lambda: "cannot be read: F9" in title(), 10),
                  f"another key takes the question back, to the offer's reminder: {title()!r}")
            display.keys("F9")
            check(wait_until(lambda: "Press F9 again" in title(), 10), "F9 asks again")
            display.keys("a")
            check(wait_until(lambda: "cannot be read: F9" in title(), 10), f"and a letter takes it back: {title()!r}")
            display.keys("F9")
            check(wait_until(lambda: "Press F9 again" in title(), 10), "F9 asks once more")
            display.keys("F9")
            check(wait_until(lambda: "set aside as" in title(), 10), f"a second F9 sets the table aside: {title()!r}")
            display.keys("F12")
            err = game.communicate(timeout=20)[1]
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        check(game.returncode == 0, f"F12 ends the run with status 0: {game.returncode}")
        check(f"ragyinta: the table {table} cannot be read (Input past end of file)" in err,
              f"standard error names the real path and the fault: {err!r}")
        check("set aside as" in err, f"and says where the table went: {err!r}")
        check(table.read_bytes() == first_table, "the first table is laid down in its place")
        aside = beside(table)
        check(len(aside) == 1 and aside[0].read_bytes() == DAMAGED, f"the damaged file is kept beside it: {aside}")
        keys = [f"key {name}" for line in recording.read_text().splitlines() if line.startswith("key ")
                for name in line.split()[1:]]
        check(keys == ["key space", "key right", "key a", "key f12"], f"no F9 reached the game: {keys}")

        # In a small window the offer's lines are many: those that do not fit under the picture
        # are drawn over it, none hidden by it.
        deep = tmp / ("a-folder-with-a-rather-long-name-" * 3) / "drive"
        table = damaged_drive(deep)
        game = subprocess.Popen([program, "--drive", str(deep), "--scale", "2"], env=env, stderr=subprocess.PIPE,
                                text=True)
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)

            def rows_of_notice():
                shot = display.shot(window)
                return {y for y in range(shot.height) if NOTICE in shot.pixels[y * shot.width:(y + 1) * shot.width]}

            w, h = display.size(window)
            room_top = h - xharness.notice_room(h)
            rows = wait_until(lambda: (lambda r: r if r and min(r) < room_top else None)(rows_of_notice()), 10)
            check(rows and min(rows) < room_top - 30,
                  f"the long notice reaches up over the picture in a {w}x{h} window: rows from "
                  f"{min(rows) if rows else None}, its room from {room_top}")
            display.keys("F12")
            game.communicate(timeout=20)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()

        # A game played on after the offer is taken keeps its result.
        lines = [line for line in GOLDEN.read_text().splitlines() if not line.startswith("snapshot")]
        upto = lines.index("key enter", lines.index("type Kis Pál"))
        script = lines[:upto + 1]
        (tmp / "game.txt").write_text("\n".join(script) + "\n")
        speed = max(1, sum(1 for line in script if line.startswith(("key ", "type "))) // 40)
        table = damaged_drive(tmp / "played")
        game = subprocess.Popen([program, "--drive", str(tmp / "played"), "--script", str(tmp / "game.txt"),
                                 "--replay-speed", str(speed)], env=env, stderr=subprocess.PIPE, text=True)
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            wait_until(lambda: "cannot be read" in display.title(window), 10)
            display.keys("F9", "F9")
            check(wait_until(lambda: "set aside as" in display.title(window), 10),
                  f"the table is set aside during the game: {display.title(window)!r}")
            kept = wait_until(lambda: b'"Kis P\xa0l"' in table.read_bytes(), 60, 0.1)
            check(kept, "the game played on keeps its result in the first table")
            display.focus(window)
            display.keys("F12")
            game.communicate(timeout=20)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        check(game.returncode == 0, f"and ends with status 0: {game.returncode}")
        aside = beside(table)
        check(len(aside) == 1 and aside[0].read_bytes() == DAMAGED, f"the damaged file is still there: {aside}")

        # While another game holds the drive's lock, the window waits for it with its notice.
        table = damaged_drive(tmp / "locked")
        held = os.open(tmp / "locked", os.O_RDONLY | os.O_DIRECTORY)
        game = subprocess.Popen([program, "--drive", str(tmp / "locked")], env=env, stderr=subprocess.PIPE, text=True)
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            wait_until(lambda: "cannot be read" in display.title(window), 10)
            fcntl.flock(held, fcntl.LOCK_EX)
            display.keys("F9", "F9")
            check(wait_until(lambda: WAITING in display.title(window), 10),
                  f"F9 twice while the drive is locked: the window says it waits: {display.title(window)!r}")
            check(table.read_bytes() == DAMAGED, "and the table is untouched meanwhile")
            fcntl.flock(held, fcntl.LOCK_UN)
            check(wait_until(lambda: "set aside as" in display.title(window), 10),
                  f"once the lock is let go, the table is set aside: {display.title(window)!r}")
            display.keys("F12")
            game.communicate(timeout=20)
        finally:
            os.close(held)
            if game.poll() is None:
                game.kill()
                game.wait()
        check(game.returncode == 0 and table.read_bytes() == first_table, f"status {game.returncode}, first table")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
