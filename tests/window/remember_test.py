#!/usr/bin/python3
"""The window opens again at the size and in the mode in which it was last closed, kept under
$XDG_STATE_HOME/ragyinta; --scale and --fullscreen override it for one run and are not
remembered, though what the player does in such a run (a resize, Alt+Enter) is, and a damaged
setting gives the first start's window. On a private Xvfb with no window manager.

usage: remember_test.py RAGYINTA"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import wait_until, check, verdict  # noqa: E402

SCREEN = (1280, 1024)


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display(*SCREEN) as display:
        setting = Path(display.state) / "ragyinta" / "window"
        games = []

        def start(*args):
            game = subprocess.Popen([program, "--drive", str(Path(tmp) / "drive"), *args], env=display.env)
            games.append(game)
            window = display.wait_mapped(game.pid, timeout=90)  # named here, before ctest's limit
            display.focus(window)
            return game, window

        def close(game, window, what):
            display.focus(window)
            display.keys("F12")
            check(game.wait(timeout=20) == 0, f"{what}: F12 ends it with status 0")

        def kept():
            return setting.read_text() if setting.exists() else ""

        try:
            game, window = start()
            first = display.size(window)
            check(first == (960, xharness.whole_scale_height(720)),
                  f"a first start fits the desktop at a whole scale, with the notice's room: {first}")
            subprocess.run(["xdotool", "windowsize", str(window.id), "800", "650"], env=display.env, check=True)
            check(wait_until(lambda: display.size(window) == (800, 650)), f"resized: {display.size(window)}")
            close(game, window, "resized")
            check("width 800\nheight 650\nfullscreen 0\n" in kept(), f"the size is kept: {kept()!r}")

            game, window = start()
            check(wait_until(lambda: display.size(window) == (800, 650)), f"opens as left: {display.size(window)}")
            display.keys("alt+Return")
            check(wait_until(lambda: display.size(window) == SCREEN), f"Alt+Enter: {display.size(window)}")
            close(game, window, "fullscreen")
            check("width 800\nheight 650\nfullscreen 1\n" in kept(), f"fullscreen and the size before: {kept()!r}")

            game, window = start()
            check(wait_until(lambda: display.size(window) == SCREEN), f"opens fullscreen: {display.size(window)}")
            display.keys("alt+Return")
            check(wait_until(lambda: display.size(window) == (800, 650)),
                  f"leaving fullscreen gives the remembered size: {display.size(window)}")
            close(game, window, "left fullscreen")

            # An option is for its run only: the next start opens as the player left the window.
            left = kept()
            game, window = start("--scale", "2")
            check(wait_until(lambda: display.size(window) == (640, xharness.whole_scale_height(480))), f"--scale 2 wins: {display.size(window)}")
            close(game, window, "--scale")
            check(kept() == left, f"--scale 2 is not remembered: {kept()!r}")
            game, window = start("--fullscreen")
            check(wait_until(lambda: display.size(window) == SCREEN), f"--fullscreen wins: {display.size(window)}")
            close(game, window, "--fullscreen")
            check(kept() == left, f"--fullscreen is not remembered: {kept()!r}")
            game, window = start("--fullscreen")
            check(wait_until(lambda: display.size(window) == SCREEN), f"--fullscreen again: {display.size(window)}")
            display.keys("alt+Return")
            check(wait_until(lambda: display.size(window) == (800, 650)),
                  f"Alt+Enter leaves it for the remembered size: {display.size(window)}")
            subprocess.run(["xdotool", "windowsize", str(window.id), "820", "660"], env=display.env, check=True)
            check(wait_until(lambda: display.size(window) == (820, 660)), f"resized: {display.size(window)}")
            close(game, window, "--fullscreen left and resized")
            check("width 820\nheight 660\nfullscreen 0\n" in kept(),
                  f"what the player did in a --fullscreen run is remembered: {kept()!r}")
            game, window = start()
            check(wait_until(lambda: display.size(window) == (820, 660)), f"and opens so: {display.size(window)}")
            close(game, window, "as left")

            # What a run killed while it kept the window left goes at the next start.
            leftover = setting.parent / ".window.tmp-k1LLed"
            leftover.write_text("width 1")
            game, window = start()
            check(wait_until(lambda: not leftover.exists(), 10), "a killed run's leftover is cleared at start")
            close(game, window, "leftover")

            for damaged in ["width 800\nheight 6", "width 99999999\nheight 600\nfullscreen 0\n", "\0" * 64]:
                setting.write_text(damaged)
                game, window = start()
                check(wait_until(lambda: display.size(window) == first),
                      f"a damaged setting {damaged[:12]!r}: {display.size(window)}")
                close(game, window, "damaged")
            check(kept().startswith("# ragyinta"), "the damaged setting is replaced by a whole one")

            # Under a window manager, fullscreen is the manager's: the size before it is kept too.
            if shutil.which("openbox"):
                wm = display.window_manager()
                try:
                    game, window = start("--scale", "3")
                    display.activate(window)
                    windowed = display.size(window)
                    display.keys("alt+Return")
                    check(wait_until(lambda: display.size(window) == SCREEN), f"the manager's fullscreen: {display.size(window)}")
                    close(game, window, "the manager's fullscreen")
                    check(f"width {windowed[0]}\nheight {windowed[1]}\nfullscreen 1\n" in kept(),
                          f"the manager's fullscreen and the size before it ({windowed}): {kept()!r}")
                finally:
                    wm.terminate()
                    wm.wait(timeout=10)
            else:
                print("skipped: the checks under a window manager (openbox not installed)")
        finally:
            for game in games:
                if game.poll() is None:
                    game.kill()
                    game.wait()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
