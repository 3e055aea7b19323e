#!/usr/bin/python3
"""--palette contrast: the window shows the board in the contrast colours, while the original
beside a screenshot and the recording keep the game's own (the headless snapshot's bytes);
the window keeps the palette for the next start, and --palette ega takes it back. On a
private Xvfb with no window manager.

usage: palette_test.py RAGYINTA"""

import os
import select
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, picture_box, wait_until, window_point, check, verdict  # noqa: E402

# The field and a lamp's ring in each palette.
EGA = (0x55FFFF, 0xFF55FF)
CONTRAST = (0xFFFFFF, 0x8B008B)


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        setting = Path(display.state) / "ragyinta" / "window"
        (tmp / "keys.txt").write_text("key space\nsnapshot board\nkey f12\n")
        reference = subprocess.run([program, "--headless", "--script", str(tmp / "keys.txt"),
                                    "--drive", str(tmp / "reference-drive"), "--snapshots", str(tmp / "ref")])
        check(reference.returncode == 0, "the scripted run ends with status 0")
        pictures = tmp / "pictures"
        pictures.mkdir()
        env = dict(display.env, XDG_PICTURES_DIR=str(pictures))
        games = []
        # Where the window shows the screen: read in the EGA colours, whose screen is lit to its
        # edges, and the same in the later runs, which open at the size kept.
        boxes = []

        def board_colours(args, what, screenshot=False):
            recording = tmp / f"recording-{len(games)}.txt"
            game = subprocess.Popen([program, "--drive", str(tmp / "drive"), "--record", str(recording), *args],
                                    env=env, stdout=subprocess.PIPE, text=True)
            games.append(game)
            window = display.wait_mapped(game.pid, timeout=90)
            display.focus(window)
            display.keys("space")

            def shown():
                box = boxes[0] if boxes else picture_box(display.shot(window))
                if not box:
                    return None
                x, y = window_point(box, 320, 200, 16 * 5 + 43 + 4, 16 * 4 + 47)
                field = window_point(box, 320, 200, 16 * 1 + 43 - 2, 16 * 1 + 47 - 2)
                return (display.shot(window, *field, 1, 1).pixels[0], display.shot(window, x, y, 1, 1).pixels[0])

            wait_until(lambda: shown() in (EGA, CONTRAST))
            colours = shown()
            if not boxes:
                boxes.append(picture_box(display.shot(window)))
            if screenshot:
                display.keys("Print")
                ready = select.select([game.stdout], [], [], 5)[0]
                paths = [Path(game.stdout.readline().strip()) for _ in range(2)] if ready else []
                check(len(paths) == 2, f"{what}: PrintScreen writes two pictures: {paths}")
                if len(paths) == 2:
                    check(paths[1].read_bytes() == (tmp / "ref/board.png").read_bytes(),
                          f"{what}: the screen's own picture keeps the game's colours, as the snapshot's bytes")
                    shot = Picture.from_png(paths[0])
                    check(CONTRAST[0] in shot.pixels and EGA[0] not in shot.pixels,
                          f"{what}: the picture as shown is in the colours shown")
            display.keys("F12")
            check(game.wait(timeout=20) == 0, f"{what}: F12 ends it with status 0")
            replayed = subprocess.run([program, "--headless", "--script", str(recording), "--drive",
                                       str(tmp / f"replay-{len(games)}"), "--snapshots", str(tmp / f"replay-{len(games)}")])
            check(replayed.returncode == 0, f"{what}: the recording replays headless")
            return colours

        try:
            colours = board_colours([], "a first start")
            check(colours == EGA, f"a first start shows the old monitor's colours: {colours}")
            check("palette" not in setting.read_text(), "and keeps no palette")
            colours = board_colours(["--palette", "contrast"], "--palette contrast", screenshot=True)
            check(colours == CONTRAST, f"--palette contrast: the field and a lamp in its colours: {colours}")
            kept = setting.read_text() if setting.exists() else ""
            check("palette contrast\n" in kept, f"the palette is kept with the window: {kept!r}")
            colours = board_colours([], "the next start")
            check(colours == CONTRAST, f"the next start shows the palette kept: {colours}")
            colours = board_colours(["--palette", "ega"], "--palette ega")
            check(colours == EGA, f"--palette ega: the old monitor's colours: {colours}")
            kept = setting.read_text() if setting.exists() else ""
            check("palette" not in kept and "width" in kept, f"the EGA colours are kept as before: {kept!r}")
        finally:
            for game in games:
                if game.poll() is None:
                    game.kill()
                    game.wait()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
