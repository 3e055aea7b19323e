#!/usr/bin/python3
"""A window run whose standard streams are not a terminal's. Started with descriptors 0, 1 or
2 closed, the X connection and the recording must not take their numbers: a screenshot's path
(standard output) and a failed screenshot's reason (standard error) then go nowhere, the game
plays on, and F12 ends it with status 0 and a recording of script lines only. With standard
output a pipe whose reader has gone (`ragyinta | true`), a screenshot still leaves the game
playing.

usage: streams_test.py RAGYINTA"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, verdict, wait_until  # noqa: E402

SCRIPT_LINE = re.compile(r"(# .*|key [^/]*|clock [0-9:. ]*)")


def closing(fds):
    return lambda: [os.close(fd) for fd in fds]


def screenshot(display, window, told):
    """F11, and the notice in the title that tells how it went."""
    display.keys("F11")
    return wait_until(lambda: told in display.title(window), 10)


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        for closed in ((1,), (2,), (0, 1, 2)):
            run = tmp / f"closed-{'-'.join(map(str, closed))}"
            pictures, drive, recording = run / "pictures", run / "drive", run / "run.txt"
            pictures.mkdir(parents=True)
            env = dict(display.env, HOME=str(run), XDG_PICTURES_DIR=str(pictures), XDG_CONFIG_HOME=str(run))
            game = subprocess.Popen([program, "--drive", str(drive), "--record", str(recording)], env=env,
                                    preexec_fn=closing(closed))
            try:
                window = display.wait_mapped(game.pid)
                display.focus(window)
                display.keys("space")
                check(screenshot(display, window, "saved "), f"closed {closed}: F11 saves the screen")
                # With no pictures folder and no drive folder the next one fails, and says why.
                shutil.move(pictures, run / "gone-pictures")
                shutil.move(drive, run / "gone-drive")
                check(screenshot(display, window, "screenshot failed"), f"closed {closed}: a failed F11 is told")
                display.keys("F12")
                status = game.wait(timeout=20)
                check(status == 0, f"closed {closed}: F12 ends the run with status {status}")
            except (RuntimeError, subprocess.TimeoutExpired) as e:
                check(False, f"closed {closed}: {e}")
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()
            lines = recording.read_text(errors="replace").splitlines() if recording.exists() else []
            stray = [line for line in lines if not SCRIPT_LINE.fullmatch(line)]
            check(lines and not stray, f"closed {closed}: the recording holds script lines only: {stray[:3]}")

        # `ragyinta | true`: the pipe's reader is gone before the first line is written.
        pictures = tmp / "pipe-pictures"
        pictures.mkdir()
        env = dict(display.env, HOME=str(tmp), XDG_PICTURES_DIR=str(pictures), XDG_CONFIG_HOME=str(tmp))
        game = subprocess.Popen([program, "--drive", str(tmp / "pipe-drive")], env=env, stdout=subprocess.PIPE)
        game.stdout.close()
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            check(screenshot(display, window, "saved "), "a closed pipe: F11 saves the screen")
            check(game.poll() is None, f"a closed pipe: the game plays on after F11 ({game.poll()})")
            display.keys("F12")
            status = game.wait(timeout=20)
            check(status == 0, f"a closed pipe: F12 ends the run with status {status}")
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            check(False, f"a closed pipe: {e}")
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
