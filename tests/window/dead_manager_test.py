#!/usr/bin/python3
"""A window manager that went away without a word (killed with SIGKILL) leaves its
_NET_SUPPORTING_WM_CHECK on the root window, naming a window that is gone. The game must not
die of it: --fullscreen, Alt+Enter and a start whose remembered window is fullscreen each
cover the screen with no X error, and F12 still ends the run with status 0; a manager that
comes while the window covers the screen by itself does not keep Alt+Enter from giving it back. A fake manager
(a client that sets the property on the root window and on its own window, then is killed)
stands for it, while this test's own connection keeps the server's other client.

usage: dead_manager_test.py RAGYINTA"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, verdict, wait_until  # noqa: E402

SCREEN = (1280, 1024)

FAKE_MANAGER = r"""
import os, sys, time
import Xlib.display
from Xlib import X, Xatom
d = Xlib.display.Display()
root = d.screen().root
own = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
for w in (root, own):
    w.change_property(check, Xatom.WINDOW, 32, [own.id])
own.change_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"), 8, b"fake")
d.sync()
print(own.id, flush=True)
time.sleep(3600)
"""


def dead_manager(display):
    """Starts the fake manager, then kills it; gives the id of its gone window."""
    fake = subprocess.Popen([sys.executable, "-c", FAKE_MANAGER], env=display.env, stdout=subprocess.PIPE, text=True)
    gone = int(fake.stdout.readline())
    fake.send_signal(signal.SIGKILL)
    fake.wait()
    fake.stdout.close()
    # The server destroys the window of a client that is gone; the root's property stays.
    check(wait_until(lambda: not display.exists(display.x.create_resource_object("window", gone)), 10),
          "the fake manager's window is gone")
    prop = display.root.get_full_property(display.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), 0)
    check(prop is not None and list(prop.value) == [gone], "and the root window still names it")


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display(*SCREEN) as display:
        dead_manager(display)
        setting = Path(display.state) / "ragyinta" / "window"
        games = []

        def run(what, *args, keys=()):
            game = subprocess.Popen([program, "--drive", str(Path(tmp) / "drive"), *args], env=display.env,
                                    stderr=subprocess.PIPE, text=True)
            games.append(game)
            try:
                window = display.wait_mapped(game.pid, timeout=90)
            except RuntimeError as e:
                check(False, f"{what}: {e}: {game.communicate(timeout=20)[1]!r}")
                return
            display.focus(window)
            check(wait_until(lambda: any(display.shot(window).pixels), 10), f"{what}: the picture is shown")
            for key in keys:
                display.keys(key)
            check(wait_until(lambda: display.size(window) == SCREEN, 10),
                  f"{what}: the window covers the screen: {display.size(window)}")
            check(wait_until(lambda: any(display.shot(window).pixels), 10), f"{what}: and shows the picture")
            display.focus(window)
            display.keys("F12")
            err = game.communicate(timeout=20)[1]
            check(game.returncode == 0 and "X Error" not in err and "BadWindow" not in err,
                  f"{what}: F12 ends it with status 0 and no X error: {game.returncode}, {err!r}")

        try:
            run("--fullscreen", "--fullscreen")
            run("Alt+Enter", keys=("alt+Return",))
            kept = setting.read_text() if setting.exists() else ""
            check("fullscreen 1\n" in kept, f"Alt+Enter is remembered: {kept!r}")
            run("the remembered fullscreen window")

            # A manager that comes while the window covers the screen by itself: Alt+Enter
            # still gives the window back.
            if shutil.which("openbox"):
                game = subprocess.Popen([program, "--drive", str(Path(tmp) / "drive")], env=display.env,
                                        stderr=subprocess.PIPE, text=True)
                games.append(game)
                window = display.wait_mapped(game.pid, timeout=90)
                check(wait_until(lambda: display.size(window) == SCREEN, 10), "fullscreen as remembered")
                wm = display.window_manager()
                try:
                    display.activate(window)
                    display.keys("alt+Return")
                    check(wait_until(lambda: display.size(window)[0] < SCREEN[0], 10),
                          f"with a manager come since, Alt+Enter gives the window back: {display.size(window)}")
                    display.activate(window)
                    display.keys("F12")
                    check(game.wait(timeout=20) == 0, "and F12 ends it with status 0")
                finally:
                    wm.terminate()
                    wm.wait(timeout=10)
            else:
                print("skipped: a manager that comes later (openbox not installed)")
        finally:
            for game in games:
                if game.poll() is None:
                    game.kill()
                    game.wait()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
