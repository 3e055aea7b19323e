#!/usr/bin/python3
"""A game in a real window that ends while another game holds the table's lock (this test, by
flock): a recorded whole game is replayed fast up to its name entry and Enter. While the lock
is held, the window keeps answering: its title says that it waits for another game to finish
writing the table, and a resize is drawn at the new size. A close sent during the wait does
not cut the rewrite short: once the lock is let go, the result is written and the run ends
with status 0.

usage: lock_wait_test.py RAGYINTA"""

import fcntl
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, picture_box, verdict, wait_until  # noqa: E402

GOLDEN = Path(__file__).resolve().parent.parent / "golden" / "whole_game.script"
WAITING = "Waiting for another game to finish writing the table"


def close_button(display, window):
    """What a window manager sends when its close button is pressed: WM_DELETE_WINDOW."""
    from Xlib.protocol import event
    delete = display.x.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=display.x.intern_atom("WM_PROTOCOLS"),
                                  data=(32, [delete, display.X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=0)
    display.x.sync()


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        # The whole game up to its name entry, the name and Enter; no snapshots, no answer.
        lines = [line for line in GOLDEN.read_text().splitlines() if not line.startswith("snapshot")]
        upto = lines.index("key enter", lines.index("type Kis Pál"))
        (tmp / "game.txt").write_text("\n".join(lines[:upto + 1]) + "\n")
        drive = tmp / "drive"
        prepared = subprocess.run([program, "--headless", "--script", "/dev/null", "--drive", str(drive)],
                                  capture_output=True)
        check((drive / "basic" / "ragy").exists(), f"the drive is set up: {prepared.stderr!r}")
        before = (drive / "basic" / "ragy").read_bytes()

        lock = open(drive / "basic" / ".ragy.lock", "a+")
        fcntl.flock(lock, fcntl.LOCK_EX)
        game = subprocess.Popen([program, "--script", str(tmp / "game.txt"), "--replay-speed", "1000",
                                 "--drive", str(drive)], env=dict(display.env, HOME=str(tmp)),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            window = display.wait_mapped(game.pid)
            waiting = wait_until(lambda: WAITING in display.title(window), 120, 0.1)
            check(waiting, f"the title says that the game waits for the table: {display.title(window)!r}")

            window.configure(width=1000, height=600)
            display.x.sync()
            resized = wait_until(lambda: display.size(window) == (1000, 600), 10)
            box = None
            if resized:
                box = wait_until(lambda: picture_box(display.shot(window)), 10)
            check(resized and box and box[3] > 400 and box[1] + box[3] <= 600,
                  f"a resize during the wait is drawn at the new size: {box}")

            close_button(display, window)
            still = wait_until(lambda: game.poll() is not None, 1.5)
            check(not still, "a close during the wait does not end the run before the table is written")
            check((drive / "basic" / "ragy").read_bytes() == before, "nothing is written while the lock is held")
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)
            lock.close()
            try:
                out, err = game.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                game.kill()
                out, err = game.communicate()
        check(game.returncode == 0, f"the close ends the run once the table is written: status {game.returncode}, "
                                    f"{err.strip()[:300]!r}")
        table = (drive / "basic" / "ragy").read_bytes()
        check(b'"Kis P\xa0l"' in table, f"the result is kept: {table!r}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
