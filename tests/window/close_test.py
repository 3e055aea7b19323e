#!/usr/bin/python3
"""The close button in a real window on a private Xvfb server. At the name entry, the one
moment a result is in hand and not yet written, the first close only says how to confirm
(under the picture and in the title) and Enter then keeps the result; a second close quits
without it. Anywhere else the close button ends the game at once, as F12 does, and so does
SIGTERM at the name entry, and SIGHUP (the recording kept) unless it was ignored at start.

usage: close_test.py RAGYINTA"""

import os
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, wait_for_screen, wait_until, check, verdict  # noqa: E402

HERE = Path(__file__).resolve().parent
NOTICE = 0xFF5555  # the ink of a notice under the picture


def main():
    program = sys.argv[1]
    xharness.require_tools()
    # A whole game from the golden script, up to the name entry: its result enters the first table.
    lines = (HERE.parent / "golden" / "whole_game.script").read_text().splitlines()
    to_name = [line for line in lines[:lines.index("snapshot name-entry")] if not line.startswith("snapshot")]
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        (tmp / "to-name.txt").write_text("\n".join(to_name) + "\n")
        # The headless run ends where its script does, at the name entry (status 3).
        (tmp / "shot.txt").write_text("\n".join(to_name + ["snapshot name-entry"]) + "\n")
        subprocess.run([program, "--headless", "--script", str(tmp / "shot.txt"), "--drive", str(tmp / "ref"),
                        "--snapshots", str(tmp)])
        name_entry = Picture.from_png(tmp / "name-entry.png")

        def start(drive, *script, preexec_fn=None, record=None):
            args = [program, "--drive", str(tmp / drive), "--scale", "2"]
            if script:
                args += ["--script", str(tmp / "to-name.txt"), "--replay-speed", "1000"]
            if record:
                args += ["--record", str(record)]
            game = subprocess.Popen(args, env=display.env, stderr=subprocess.PIPE, text=True, preexec_fn=preexec_fn)
            window = display.wait_mapped(game.pid)
            display.focus(window)
            return game, window

        def table(drive):
            path = tmp / drive / "basic" / "ragy"
            return path.read_bytes() if path.exists() else b""

        def noticed(window):
            shot = display.shot(window)
            return shot.pixels[shot.width * shot.height * 9 // 10:].count(NOTICE) > 50

        games = []
        try:
            # The first close asks; Enter keeps the result; at the question after it a close quits.
            game, window = start("kept", "replay")
            games.append(game)
            first = table("kept")
            check(not wait_for_screen(display, window, name_entry, 30)[0], "the replay reaches the name entry")
            display.close_button(window)
            asked = wait_until(lambda: "Close the window again" in display.title(window))
            check(asked, f"a close at the name entry asks in the title: {display.title(window)!r}")
            check(wait_until(lambda: noticed(window)), "and under the picture")
            check(game.poll() is None, "the game goes on")
            display.keys(*"Ablak", "Return")
            check(wait_until(lambda: b"Ablak" in table("kept"), 10), "Enter after it keeps the result")
            check(wait_until(lambda: "Close" not in display.title(window)), "and the question is gone")
            display.close_button(window)
            check(game.wait(timeout=10) == 0, "a close at the new-game question ends the game at once")

            # A second close quits without the result.
            game, window = start("dropped", "replay")
            games.append(game)
            first = table("dropped")
            check(not wait_for_screen(display, window, name_entry, 30)[0], "the replay reaches the name entry again")
            display.close_button(window)
            check(wait_until(lambda: "Close the window again" in display.title(window)), "the first close asks")
            display.close_button(window)
            check(game.wait(timeout=10) == 0, "the second close ends the game with status 0")
            check(table("dropped") == first, "and the table is as it was: the result is dropped")

            # SIGTERM at the name entry ends the game as F12 does, without asking.
            game, window = start("signalled", "replay")
            games.append(game)
            check(not wait_for_screen(display, window, name_entry, 30)[0], "the replay reaches the name entry once more")
            game.send_signal(signal.SIGTERM)
            check(game.wait(timeout=10) == 0, "SIGTERM at the name entry ends the game at once, status 0")

            # SIGHUP, the terminal that started it closed, acts as SIGTERM: the recording is kept.
            game, window = start("board", record=tmp / "hup.txt")
            games.append(game)
            display.keys("space")
            check(wait_until(lambda: display.title(window).startswith("ragyinta \u00b7 1/6")), "board 1 for SIGHUP")
            game.send_signal(signal.SIGHUP)
            check(game.wait(timeout=10) == 0, "SIGHUP during a board ends the game, status 0")
            check((tmp / "hup.txt").exists() and "key space" in (tmp / "hup.txt").read_text(),
                  "and the recording is kept")
            journal = tmp / "board" / "resume-journal"
            check(journal.exists(), "and the game cut short is kept in the drive's journal")
            # Under nohup SIGHUP stays ignored.
            game, window = start("board", preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
            games.append(game)
            game.send_signal(signal.SIGHUP)
            check(not wait_until(lambda: game.poll() is not None, 1), "a SIGHUP ignored at start stays ignored")
            display.keys("F12")
            check(game.wait(timeout=10) == 0, "and F12 ends the game, at the question to continue it too")
            check(journal.exists(), "which stays for the next start")

            # During a board the close button ends the game at once.
            game, window = start("board")
            games.append(game)
            display.keys("Escape")  # a new game, not the one cut short
            check(wait_until(lambda: not journal.exists()), "a new game asked for drops the journal")
            display.keys("space")
            check(wait_until(lambda: display.title(window).startswith("ragyinta \u00b7 1/6")), "board 1")
            display.close_button(window)
            check(game.wait(timeout=10) == 0, "a close during a board ends the game at once, status 0")
        finally:
            for game in games:
                if game.poll() is None:
                    game.kill()
                    game.wait()
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
