#!/usr/bin/python3
"""A game in a real window that ends while another game holds the table's lock (this test, by
flock): a recorded whole game is replayed fast up to its name entry and Enter. While the lock
is held, the window keeps answering: its title says that it waits for another game to finish
writing the table, and a resize is drawn at the new size. A close sent during the wait does
not cut the rewrite short: once the lock is let go, the result is written and the run ends
with status 0; nor does SIGHUP. While the lock stays held, a second close, F12 or Esc says
that the result will not be kept, and one more ends the run without it; Esc alone ends nothing.

usage: lock_wait_test.py RAGYINTA"""

import fcntl
import os
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, picture_box, verdict, wait_until  # noqa: E402

GOLDEN = Path(__file__).resolve().parent.parent / "golden" / "whole_game.script"
WAITING = "Waiting for another game to finish writing the table"
NOTICE = 0xFF5555  # the ink of a notice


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

        def waiting_game(*args):
            """A game that has reached the table while this test holds its lock."""
            game = subprocess.Popen([program, "--script", str(tmp / "game.txt"), "--replay-speed", "1000",
                                     "--drive", str(drive), *args], env=dict(display.env, HOME=str(tmp)),
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            window = display.wait_mapped(game.pid)
            waiting = wait_until(lambda: WAITING in display.title(window), 120, 0.1)
            check(waiting, f"the title says that the game waits for the table: {display.title(window)!r}")
            return game, window

        def ended(game):
            try:
                game.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                game.kill()
                game.communicate()
            return game.returncode

        lock = open(drive / "basic" / ".ragy.lock", "a+")
        fcntl.flock(lock, fcntl.LOCK_EX)
        game, window = waiting_game()
        try:
            window.configure(width=1000, height=600)
            display.x.sync()
            resized = wait_until(lambda: display.size(window) == (1000, 600), 10)
            box = None
            if resized:
                box = wait_until(lambda: (lambda b: b if b and abs(2 * b[0] + b[2] - 1000) <= 2 else None)(
                    picture_box(display.shot(window))), 10)
            check(resized and box and box[3] > 400 and box[1] + box[3] <= 600,
                  f"a resize during the wait is drawn at the new size, in the middle: {box}")
            check(wait_until(lambda: display.shot(window).pixels.count(NOTICE) > 100, 10),
                  "and the wait's notice is drawn in the window")

            display.close_button(window)
            still = wait_until(lambda: game.poll() is not None, 1.5)
            check(not still, "a close during the wait does not end the run before the table is written")
            check((drive / "basic" / "ragy").read_bytes() == before, "nothing is written while the lock is held")
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)
        status = ended(game)
        check(status == 0, f"the close ends the run once the table is written: status {status}")
        table = (drive / "basic" / "ragy").read_bytes()
        check(table.count(b'"Kis P\xa0l"') == 1, f"the result is kept: {table!r}")

        # A lock held for good: a second close, F12 or Esc asks, and one more ends the run
        # without the result.
        for first, second, third in (("close", "F12", "Escape"), ("close", "Escape", "F12"),
                                     ("F12", "Escape", "close")):
            before = (drive / "basic" / "ragy").read_bytes()
            fcntl.flock(lock, fcntl.LOCK_EX)
            recording = tmp / "dropped.txt"
            game, window = waiting_game("--record", str(recording))
            try:
                def end(how):
                    if how == "close":
                        display.close_button(window)
                    else:
                        display.focus(window)
                        display.keys(how)
                end(first)
                check(not wait_until(lambda: game.poll() is not None, 1), f"{first}: the run waits on")
                end(second)
                asked = wait_until(lambda: "will not be kept" in display.title(window), 10)
                check(asked, f"{second} says that the result will not be kept: {display.title(window)!r}")
                check(game.poll() is None, f"{second}: and the run waits on")
                end(third)
                status = wait_until(lambda: game.poll() is not None, 10) and game.returncode
                check(status == 0, f"{third} then ends the run while the lock is held: status {status}")
            finally:
                fcntl.flock(lock, fcntl.LOCK_UN)
                ended(game)
            check((drive / "basic" / "ragy").read_bytes() == before, "and the result is not kept")
            check("while the table was locked: the result is not kept" in recording.read_text(),
                  "the recording says so")

        # Esc on its own is the game's key, which ends nothing.
        fcntl.flock(lock, fcntl.LOCK_EX)
        game, window = waiting_game()
        try:
            display.focus(window)
            display.keys("Escape")
            wait_until(lambda: game.poll() is not None, 1)
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)
        check(not wait_until(lambda: game.poll() is not None, 2), "Esc alone during the wait ends nothing")
        display.focus(window)
        display.keys("F12")
        check(ended(game) == 0, "F12 then ends the run")
        table = (drive / "basic" / "ragy").read_bytes()
        check(table.count(b'"Kis P\xa0l"') == 2, "and the result was kept")

        # SIGHUP (the terminal that started the game closed) acts as SIGTERM: the result that
        # waits for the lock is written, and the recording kept.
        recording = tmp / "hung-up.txt"
        fcntl.flock(lock, fcntl.LOCK_EX)
        game, window = waiting_game("--record", str(recording))
        try:
            game.send_signal(signal.SIGHUP)
            check(not wait_until(lambda: game.poll() is not None, 1.5), "SIGHUP during the wait: the run waits on")
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)
        status = ended(game)
        check(status == 0, f"SIGHUP ends the run once the table is written: status {status}")
        table = (drive / "basic" / "ragy").read_bytes()
        check(table.count(b'"Kis P\xa0l"') == 3, "the result waiting for the lock is kept")
        check(recording.exists() and "key enter" in recording.read_text(), "and the recording is kept")
        lock.close()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
