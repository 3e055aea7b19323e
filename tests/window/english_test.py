#!/usr/bin/python3
"""F1 shows the English of the screen over the window's picture and F1 again takes it away;
the game never hears F1: the instructions, which end at any key, stay, the recording holds no
F1, and a screenshot taken while the English is shown holds none of it. On the board's screen
the English tells that screen's words, which differ from the instructions'.

usage: english_test.py RAGYINTA"""

import os
import select
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, check, recording_text, verdict, wait_until  # noqa: E402

INK = 0xFF5555  # the notice's light red, which the game's own screens here never show


def ink(picture):
    return sum(1 for p in picture.pixels if p == INK)


def settled(display, window):
    """The window's pixels once two looks in a row agree."""
    last = [None]

    def same():
        shot = display.shot(window)
        agree = last[0] is not None and shot.pixels == last[0].pixels
        last[0] = shot
        return agree

    wait_until(same, 10, 0.1)
    return last[0]


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        pictures = tmp / "pictures"
        pictures.mkdir()
        recording = tmp / "run.txt"
        env = dict(display.env, HOME=str(tmp), XDG_PICTURES_DIR=str(pictures))
        game = subprocess.Popen([program, "--drive", str(tmp / "drive"), "--record", str(recording)], env=env,
                                stdout=subprocess.PIPE, text=True)
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            before = settled(display, window)
            check(ink(before) == 0, "the instructions alone show no notice")

            display.keys("F1")
            check(wait_until(lambda: ink(display.shot(window)) > 2000, 10),
                  "F1 shows the English of the instructions")
            told = settled(display, window)

            display.keys("F11")
            ready = select.select([game.stdout], [], [], 10)[0]
            paths = [Path(game.stdout.readline().strip()) for _ in range(2)] if ready else []
            check(len(paths) == 2 and all(ink(Picture.from_png(p)) == 0 for p in paths),
                  f"a screenshot holds none of the English: {paths}")
            # The screenshot's notice has its time, then the English comes back.
            check(wait_until(lambda: display.shot(window).pixels == told.pixels, 15),
                  "the English is shown again after the screenshot's notice")

            display.keys("F1")
            check(wait_until(lambda: display.shot(window).pixels == before.pixels, 10),
                  "F1 again takes the English away, and the instructions still wait for a key")

            display.keys("space", "F1")
            board = wait_until(lambda: (lambda s: s if ink(s) > 200 else None)(display.shot(window)), 10)
            check(board is not None and board.pixels != told.pixels,
                  "on the board's screen F1 tells that screen's words")
            text = recording_text(game.pid, str(recording))
            check("space" in text and "f1" not in text.lower(), f"the recording holds no F1: {text!r}")
            display.keys("F12")
            status = game.wait(timeout=20)
            check(status == 0, f"F12 ends the run: status {status}")
            text = recording.read_text()
            check("f12" in text.lower() and "f1\n" not in text.lower(), f"nor does the recording in place: {text!r}")
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
