#!/usr/bin/python3
"""A display that goes (its X server killed) at the moments when a run has something to keep.

- While the game waits for another game to let go of the table's lock, with the player's name
  already given: once the lock is let go, the result is in the table, the recording is in
  place, and the run ends with status 0, as a close or SIGTERM during that wait does.
- The same with the lock held for good: the run says on standard error that it waits; a first
  SIGTERM waits on, a second ends the run with status 0, the result not kept and the
  recording saying so.
- During play, recording into a named pipe that nobody has opened for reading: the recording
  is said to be lost on standard error and the run ends with status 1, never 0.

usage: display_lost_test.py RAGYINTA"""

import fcntl
import os
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, verdict, wait_until  # noqa: E402

GOLDEN = Path(__file__).resolve().parent.parent / "golden" / "whole_game.script"
WAITING = "Waiting for another game to finish writing the table"


def ended(game, timeout=30):
    try:
        _, err = game.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        game.kill()
        _, err = game.communicate()
    return game.returncode, err


def during_the_lock_wait(program, tmp, held_for_good):
    lines = [line for line in GOLDEN.read_text().splitlines() if not line.startswith("snapshot")]
    upto = lines.index("key enter", lines.index("type Kis Pál"))
    (tmp / "game.txt").write_text("\n".join(lines[:upto + 1]) + "\n")
    drive = tmp / ("held-drive" if held_for_good else "drive")
    subprocess.run([program, "--headless", "--script", "/dev/null", "--drive", str(drive)], capture_output=True)
    recording = tmp / ("held.txt" if held_for_good else "waited.txt")
    before = (drive / "basic" / "ragy").read_bytes()
    display = xharness.Display()
    with open(drive / "basic" / ".ragy.lock", "a+") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        game = subprocess.Popen([program, "--script", str(tmp / "game.txt"), "--replay-speed", "1000",
                                 "--drive", str(drive), "--record", str(recording)],
                                env=dict(display.env, HOME=str(tmp)), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        try:
            window = display.wait_mapped(game.pid)
            waiting = window is not None and wait_until(lambda: WAITING in display.title(window), 120, 0.1)
            check(waiting, "the game waits for the table's lock")
        finally:
            display.server.kill()
            display.server.wait()
            display.close = lambda: None
        check(not wait_until(lambda: game.poll() is not None, 1.5),
              "the display gone during the wait: the run waits on for the table")
        if held_for_good:
            game.send_signal(signal.SIGTERM)
            check(not wait_until(lambda: game.poll() is not None, 1.5), "a first SIGTERM: the run waits on")
            game.send_signal(signal.SIGTERM)
            status, err = ended(game, 10)
            check(status == 0 and "the connection to the display was lost" in err,
                  f"a second ends it, with status {status}, having said why it waited: {err!r}")
            check((drive / "basic" / "ragy").read_bytes() == before, "the result is not kept")
            check("the result is not kept" in recording.read_text(), "and the recording says so")
            return
        fcntl.flock(lock, fcntl.LOCK_UN)
    status, err = ended(game)
    check(status == 0, f"the run ends with status {status} once the lock is let go: {err!r}")
    check(b'"Kis P\xa0l"' in (drive / "basic" / "ragy").read_bytes(), "the result given before the display went is kept")
    text = recording.read_text() if recording.exists() else ""
    check("key enter" in text and "the connection to the display was lost" in text,
          f"the recording is in place and says that the display went: {text.splitlines()[-2:]}")


def into_an_unread_pipe(program, tmp):
    fifo = tmp / "unread.fifo"
    os.mkfifo(fifo)
    display = xharness.Display()
    game = subprocess.Popen([program, "--drive", str(tmp / "fifo-drive"), "--record", str(fifo)],
                            env=dict(display.env, HOME=str(tmp)), stderr=subprocess.PIPE, text=True)
    try:
        window = display.wait_mapped(game.pid, timeout=20)
        check(window is not None, "the window opens with a pipe that nobody reads")
        display.focus(window)
        display.keys("space", "Right", "space")
    finally:
        display.server.kill()
        display.server.wait()
        display.close = lambda: None
    status, err = ended(game)
    check(status == 1 and "the recording is lost (nobody opened the pipe" in err,
          f"the display gone: the unread recording is said lost, status {status}: {err!r}")


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        into_an_unread_pipe(program, tmp)
        during_the_lock_wait(program, tmp, held_for_good=False)
        during_the_lock_wait(program, tmp, held_for_good=True)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
