#!/usr/bin/python3
"""The window's edges on a private Xvfb server: Alt+Enter with no window manager covers the
display and gives the window back, drawn at each size; --scale larger than the desktop is
limited to what fits, frame and title bar included (under openbox, where it is installed);
--scale 1 still shows the 80-column text screen one screen pixel per font pixel; the window
carries the game's lamp as its icon; F11 saves a screenshot in ~/Pictures and the game never
hears it; a window destroyed from outside, or whose connection is killed, ends the run with
status 0 and no X error.

usage: window_edges_test.py RAGYINTA ICON_PNG"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, wait_for_screen, wait_until, check, verdict  # noqa: E402

SCREEN_W, SCREEN_H = 1280, 1024


class Run:
    """One start of the program on the display, ended by its process id."""

    def __init__(self, display, program, tmp, *args):
        env = dict(display.env, HOME=str(tmp / "home"))
        for name in ("XDG_PICTURES_DIR", "XDG_CONFIG_HOME"):
            env.pop(name, None)
        self.display = display
        self.game = subprocess.Popen([program, "--drive", str(tmp / "drive"), *args], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=tmp)
        self.window = display.wait_mapped(self.game.pid)

    def end(self):
        if self.game.poll() is None:
            self.game.terminate()
        out, err = self.game.communicate(timeout=10)
        return self.game.returncode, out, err

    def ended(self):
        """The run's own end, with no signal sent: a SIGTERM sent while it is already ending
        would race its teardown."""
        out, err = self.game.communicate(timeout=10)
        return self.game.returncode, out, err

    def kill(self):
        if self.game.poll() is None:
            self.game.kill()
            self.game.wait()


def on_root(display, window):
    """The window's top-left corner on the screen."""
    c = display.root.translate_coords(window, 0, 0)
    return c.x, c.y


def frame_extents(display, window):
    """left, right, top, bottom of the window manager's frame (0s without one)."""
    prop = window.get_full_property(display.x.intern_atom("_NET_FRAME_EXTENTS"), display.X.AnyPropertyType)
    return tuple(prop.value) if prop and len(prop.value) == 4 else (0, 0, 0, 0)


def main():
    program, icon_png = sys.argv[1], sys.argv[2]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display(SCREEN_W, SCREEN_H) as display:
        tmp = Path(tmp)
        (tmp / "s.txt").write_text("snapshot instructions\nkey space\nsnapshot board\nkey f12\n")
        subprocess.run([program, "--headless", "--script", str(tmp / "s.txt"), "--drive", str(tmp / "d0"),
                        "--snapshots", str(tmp)], check=True)
        instructions = Picture.from_png(tmp / "instructions.png")
        (tmp / "home" / "Pictures").mkdir(parents=True)
        board = Picture.from_png(tmp / "board.png")
        runs = []
        try:
            # A start that ends before any window shows wakes the wait for the window at once.
            try:
                runs.append(Run(display, program, tmp, "--scale", "0"))
                check(False, "a run with a bad command line showed a window")
            except RuntimeError as e:
                check("ended before its window was mapped" in str(e), f"a failed start ends the wait: {e}")

            # Alt+Enter with no window manager: the window covers the display, then is given back.
            run = Run(display, program, tmp)
            runs.append(run)
            display.focus(run.window)
            windowed = display.size(run.window)
            display.keys("alt+Return")
            check(wait_until(lambda: display.size(run.window) == (SCREEN_W, SCREEN_H)),
                  f"Alt+Enter with no window manager covers the display: {display.size(run.window)}")
            bad, checked = wait_for_screen(display, run.window, instructions)
            check(not bad and checked > 10000, f"and the picture is drawn at that size ({len(bad)} differ)")
            display.keys("alt+Return")
            check(wait_until(lambda: display.size(run.window) == windowed),
                  f"Alt+Enter again gives the window back: {display.size(run.window)}")
            bad, checked = wait_for_screen(display, run.window, instructions)
            check(not bad and checked > 10000, f"drawn at its own size again ({len(bad)} differ)")

            # The icon: the game's lamp, as the installation ships it.
            prop = run.window.get_full_property(display.x.intern_atom("_NET_WM_ICON"), display.X.AnyPropertyType)
            values = list(prop.value) if prop else []
            icon = Picture.from_png(icon_png)
            check(values[:2] == [icon.width, icon.height], f"the window has a {values[:2]} icon")
            if values[:2] == [icon.width, icon.height]:
                argb = [v & 0xFFFFFFFF for v in values[2:2 + icon.width * icon.height]]
                check(all(v >> 24 == 0xFF for v in argb) and [v & 0xFFFFFF for v in argb] == icon.pixels,
                      "the window's icon is the installed icon of the lit lamp, opaque")

            # F11: a screenshot into ~/Pictures, and the game does not hear the key (the
            # instructions wait for any key and would end).
            display.keys("F11")
            line = run.game.stdout.readline().strip()
            check(Path(line).parent == tmp / "home" / "Pictures" and Path(line).exists(),
                  f"F11 saves the picture in ~/Pictures: {line!r}")
            # The notice of the path under the picture goes after a while.
            wait_until(lambda: "saved" in display.title(run.window))
            check(wait_until(lambda: display.title(run.window) == "ragyinta", 10),
                  f"the notice has gone: {display.title(run.window)!r}")
            display.keys("space")
            bad, _ = wait_for_screen(display, run.window, board)
            check(not bad, "Space then ends the instructions, with no switching: the game never heard F11")

            # Destroyed from outside: the end, as by the close button.
            subprocess.run(["xdotool", "windowclose", str(run.window.id)], env=display.env, check=True)
            status, _, err = run.ended()
            check(status == 0 and "X Error" not in err, f"a window destroyed from outside ends with status "
                  f"{status}, no X error: {err.strip()[:200]!r}")

            # The connection killed, as xkill does.
            run = Run(display, program, tmp)
            runs.append(run)
            run.window.kill_client()
            display.x.sync()
            status, _, err = run.ended()
            check(status == 0 and "X" not in err, f"a killed connection ends with status {status}: {err.strip()[:200]!r}")

            # --scale 1: the text screen still gets a screen pixel per font pixel across.
            run = Run(display, program, tmp, "--scale", "1")
            runs.append(run)
            display.keys("Escape")  # the game cut short above is offered: a new game instead
            w, h = display.size(run.window)
            check(w >= instructions.width, f"--scale 1 gives a window {w}x{h}, wide enough for 640 font pixels")
            bad, checked = wait_for_screen(display, run.window, instructions)
            check(not bad and checked > 10000, f"the instructions at --scale 1 ({len(bad)} differ)")
            run.end()

            # --scale 8 does not fit: the largest that does, whole on the screen.
            for wm in ([None, "openbox"] if shutil.which("openbox") else [None]):
                manager = display.window_manager() if wm else None
                try:
                    run = Run(display, program, tmp, "--scale", "8")
                    runs.append(run)

                    def placed():
                        (x, y), (w, h) = on_root(display, run.window), display.size(run.window)
                        left, right, top, bottom = frame_extents(display, run.window)
                        return (x - left >= 0 and y - top >= 0 and x + w + right <= SCREEN_W
                                and y + h + bottom <= SCREEN_H and w % 320 == 0
                                and h == xharness.whole_scale_height(w * 3 // 4))

                    check(wait_until(placed, 5), f"--scale 8 {'under ' + wm if wm else 'with no window manager'}: "
                          f"{display.size(run.window)} at {on_root(display, run.window)}, frame "
                          f"{frame_extents(display, run.window)}, a whole scale, all on the screen")
                    w, _ = display.size(run.window)
                    check(w + sum(frame_extents(display, run.window)[:2]) + 320 > SCREEN_W,
                          f"and the largest that fits: {w} wide")
                    run.end()
                finally:
                    if manager:
                        manager.terminate()
                        manager.wait(timeout=10)
        finally:
            for run in runs:
                run.kill()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
