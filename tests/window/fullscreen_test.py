#!/usr/bin/python3
"""Fullscreen under a window manager (openbox on a private Xvfb): Alt+Enter fills the screen
with the 4:3 picture, black above and below, and Alt+Enter again gives the window back;
--fullscreen starts that way. Skipped where openbox, Xvfb or xdotool is missing.

usage: fullscreen_test.py RAGYINTA"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, picture_box, wait_for_screen, wait_until, window_point, check, verdict  # noqa: E402

def main():
    program = sys.argv[1]
    xharness.require_tools()
    if shutil.which("openbox") is None:
        print("skipped: openbox not installed (sh scripts/install-deps.sh)")
        return xharness.SKIP
    with tempfile.TemporaryDirectory() as tmp, xharness.Display(1280, 1024) as display:
        tmp = Path(tmp)
        (tmp / "s.txt").write_text("snapshot instructions\nkey f12\n")
        subprocess.run([program, "--headless", "--script", str(tmp / "s.txt"), "--drive", str(tmp / "d0"),
                        "--snapshots", str(tmp)], check=True)
        instructions = Picture.from_png(tmp / "instructions.png")
        wm = display.window_manager()
        games = []
        try:
            game = subprocess.Popen([program, "--drive", str(tmp / "drive")], env=display.env)
            games.append(game)
            window = display.wait_mapped(game.pid)
            display.activate(window)
            windowed = display.size(window)
            check(wait_for_screen(display, window, instructions)[0] == [], f"the instructions in a {windowed} window")

            display.keys("alt+Return")
            check(wait_until(lambda: display.size(window) == (1280, 1024)), f"Alt+Enter: {display.size(window)}")
            bad, checked = wait_for_screen(display, window, instructions)
            check(not bad and checked > 10000, f"the instructions fill the screen 4:3 ({len(bad)} pixels differ)")
            check(display.shot(window, 640, 10, 1, 1).pixels[0] == 0, "black above the picture")

            display.keys("alt+Return")
            check(wait_until(lambda: display.size(window) == windowed), f"Alt+Enter again: {display.size(window)}")
            check(wait_for_screen(display, window, instructions)[0] == [], "the instructions in the window again")
            display.keys("F12")
            check(game.wait(timeout=10) == 0, "F12 ends it with status 0")

            game = subprocess.Popen([program, "--drive", str(tmp / "drive"), "--fullscreen"], env=display.env)
            games.append(game)
            window = display.wait_mapped(game.pid)
            check(wait_until(lambda: display.size(window) == (1280, 1024)), f"--fullscreen: {display.size(window)}")
            check(wait_for_screen(display, window, instructions)[0] == [], "--fullscreen shows the instructions")
            # In fullscreen the title cannot be seen: a click on Kilép:F12 asks under the picture.
            display.activate(window)
            display.keys("space")
            check(wait_until(lambda: display.shot(window, 0, 40, 1, 1).pixels[0] != 0), "the board in fullscreen")
            box = picture_box(display.shot(window))
            x, y = window_point(box, 320, 200, 270, 12)
            subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(x), str(y), "click", "1"],
                           env=display.env, check=True)

            def notice_pixels():
                """The notice's light red in the bottom tenth of the screen, under the board."""
                shot = display.shot(window)
                return shot.pixels[shot.height * 9 // 10 * shot.width:].count(0xFF5555)
            check(wait_until(lambda: notice_pixels() > 100), "the Kilép question under the picture in fullscreen")
            game.terminate()
            check(game.wait(timeout=10) == 0, "SIGTERM ends it with status 0")
        finally:
            for game in games:
                if game.poll() is None:
                    game.kill()
                    game.wait()
            wm.terminate()
            wm.wait(timeout=10)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
