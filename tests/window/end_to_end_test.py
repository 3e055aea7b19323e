#!/usr/bin/python3
"""The program in a real window on a private Xvfb server, played with xdotool: the
instructions, any key, the board, a switching, a screenshot with PrintScreen, a resize, F10
back to the instructions, and F12 ending the run with status 0 and the window gone. At each
step the window must show what the scripted run of the same keys shows in its snapshot; the
run's recording, replayed headless, ends as the run did.

usage: end_to_end_test.py RAGYINTA"""

import os
import select
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, picture_box, wait_for_screen, wait_until, window_point, check, verdict  # noqa: E402

LIGHT_CYAN, LIGHT_MAGENTA, BLACK = 0x55FFFF, 0xFF55FF, 0x000000
def screen_is(display, window, snapshot, what):
    bad, checked = wait_for_screen(display, window, Picture.from_png(snapshot))
    check(not bad and checked > 10000, f"{what}: {checked} pixels as in the scripted run"
          + (f", {len(bad)} differ, first {bad[:3]}" if bad else ""))


def lamp_pixel(display, window, box, column, row, dx, dy):
    """The colour the window shows at pixel (dx, dy) of the lamp in cell (column, row), the
    board being shown in `box`."""
    x, y = window_point(box, 320, 200, 16 * column + 43 + dx, 16 * row + 47 + dy)
    return display.shot(window, x, y, 1, 1).pixels[0]


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        keys = [("space", "space"), ("right space", "Right space"), ("f10", "F10")]
        script = "snapshot s0\n" + "".join(f"key {k}\nsnapshot s{i + 1}\n" for i, (k, _) in enumerate(keys)) + "key f12\n"
        (tmp / "reference.txt").write_text(script)
        reference = subprocess.run([program, "--headless", "--script", str(tmp / "reference.txt"),
                                    "--drive", str(tmp / "reference-drive"), "--snapshots", str(tmp / "ref")])
        check(reference.returncode == 0, "the scripted run of the same keys ends with status 0")

        # The pictures folder as the desktop's user folders name it; started from another
        # folder, which must stay clean.
        home = tmp / "home"
        pictures = home / "Bilder"
        pictures.mkdir(parents=True)
        (home / ".config").mkdir()
        (home / ".config/user-dirs.dirs").write_text('XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Bilder"\n')
        env = dict(display.env, HOME=str(home), XDG_PICTURES_DIR=str(tmp))
        env.pop("XDG_CONFIG_HOME", None)
        drive = tmp / "drive"
        recording = tmp / "recording.txt"
        workdir = tmp / "work"
        workdir.mkdir()
        game = subprocess.Popen([program, "--drive", str(drive), "--record", str(recording)], env=env,
                                stdout=subprocess.PIPE, text=True, cwd=workdir)
        try:
            window = display.wait_mapped(game.pid)
            title = display.title(window)
            check(title == "ragyinta", f"the window's title is {title!r}")
            display.focus(window)
            screen_is(display, window, tmp / "ref/s0.png", "the instructions")

            display.keys("space")
            screen_is(display, window, tmp / "ref/s1.png", "the board after any key")
            board = picture_box(display.shot(window))  # the board's field reaches the screen's edges
            field = lamp_pixel(display, window, board, 1, 1, -2, -2)
            check(field == LIGHT_CYAN, f"the field is light cyan 55FFFF: {field:06X}")
            ring = lamp_pixel(display, window, board, 5, 4, 4, 0)
            check(ring == LIGHT_MAGENTA, f"a lamp's ring is light magenta FF55FF: {ring:06X}")
            unlit = lamp_pixel(display, window, board, 1, 2, 2, 6)
            check(unlit == LIGHT_CYAN, f"inside an unlit lamp the field shows: {unlit:06X}")

            display.keys("Right", "space")
            screen_is(display, window, tmp / "ref/s2.png", "the board after a switching")
            lit = [lamp_pixel(display, window, board, c, r, 2, 6) for c in (1, 2, 3) for r in (1, 2)]
            check(lit == [LIGHT_MAGENTA] * 6, f"the six switched lamps are lit discs: {[f'{c:06X}' for c in lit]}")
            still = lamp_pixel(display, window, board, 4, 1, 2, 6)
            check(still == LIGHT_CYAN, f"the lamp beside the block stays unlit: {still:06X}")

            title = wait_until(lambda: display.title(window) == "ragyinta \u00b7 1/6 \u00b7 1")
            check(title, f"the title shows board 1 and one switching: {display.title(window)!r}")

            # Where the picture is before the screenshot's notice makes room for itself under it.
            before = picture_box(display.shot(window), Picture.from_png(tmp / "ref/s2.png"))
            display.keys("Print")
            ready = select.select([game.stdout], [], [], 5)[0]
            paths = [Path(game.stdout.readline().strip()) for _ in range(2)] if ready else []
            check(len(paths) == 2 and all(p.is_absolute() and p.parent == pictures and p.exists() for p in paths),
                  f"PrintScreen writes two pictures in the user folders' pictures folder: {paths}")
            check(not any(workdir.iterdir()), "nothing is written in the working folder")
            if paths:
                shown_title = wait_until(lambda: str(paths[0]) in display.title(window))
                check(shown_title, f"the title shows the path saved: {display.title(window)!r}")
            if len(paths) == 2:
                check(paths[1].read_bytes() == (tmp / "ref/s2.png").read_bytes(),
                      "the screen's own 320x200 picture equals the scripted run's snapshot byte for byte")
                shown = Picture.from_png(paths[0])
                check(before is not None and (shown.width, shown.height) == before[2:],
                      f"the picture as shown is {shown.width}x{shown.height}, the window showed {before}")
            # The notice of the path goes after a while, and the picture takes the whole window again.
            wait_until(lambda: "saved" in display.title(window))
            check(wait_until(lambda: display.title(window) == "ragyinta \u00b7 1/6 \u00b7 1", 10),
                  f"the notice has gone: {display.title(window)!r}")

            window.configure(width=1000, height=600)
            display.x.sync()
            wait_until(lambda: display.size(window) == (1000, 600))
            screen_is(display, window, tmp / "ref/s2.png", "the board after a resize to 1000x600")
            border = display.shot(window, 50, 300, 1, 1).pixels[0]
            check(border == BLACK, f"left and right of the 4:3 picture the window is black: {border:06X}")

            display.keys("F10")
            screen_is(display, window, tmp / "ref/s3.png", "F10: the instructions again")

            display.keys("F12")
            status = game.wait(timeout=10)
            check(status == 0, f"F12 ends the run with status {status}")
            check(wait_until(lambda: not display.exists(window), 5), "the window is gone")
            table = (drive / "basic" / "ragy").read_bytes()
            check(table.count(b"\r\n") == 9, "the drive holds the first table, whole")
            # The F12 that ended the run is the recording's last key, so its replay ends the same way.
            replayed = subprocess.run([program, "--headless", "--script", str(recording),
                                       "--drive", str(tmp / "replay-drive")])
            check(replayed.returncode == 0, f"the recording replayed headless ends with status {replayed.returncode}")
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
