#!/usr/bin/python3
"""A game in the window killed with SIGKILL during a board is offered at the next start
("Folytatod? / Continue?"), and Enter brings the board back as it was: the window shows what
the scripted run of the same keys shows, and the game goes on from there. F12 then ends it and
leaves no journal. The continued run's --record, replayed headless, shows the same board: it
holds the journal's keys too.

usage: journal_test.py RAGYINTA"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, check, verdict, wait_for_screen, wait_until  # noqa: E402


def screen_is(display, window, snapshot, what):
    bad, checked = wait_for_screen(display, window, Picture.from_png(snapshot), timeout=10)
    check(not bad and checked > 10000, f"{what}: {checked} pixels as in the scripted run"
          + (f", {len(bad)} differ, first {bad[:3]}" if bad else ""))


def headless(program, tmp, name, script, drive, *options):
    (tmp / f"{name}.txt").write_text(script)
    return subprocess.run([program, "--headless", "--script", str(tmp / f"{name}.txt"), "--drive", str(drive),
                           "--snapshots", str(tmp / "ref"), *options], timeout=60).returncode


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        status = headless(program, tmp, "reference",
                          "key space\nkey right space\nkey down space\nsnapshot cut\n"
                          "key left space\nsnapshot after\nkey f12\n", tmp / "reference-drive")
        check(status == 0, "the scripted run of the same keys ends with status 0")
        drive = tmp / "drive"

        game = subprocess.Popen([program, "--drive", str(drive)], env=display.env)
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            display.keys("space")
            display.keys("Right", "space")
            display.keys("Down", "space")
            screen_is(display, window, tmp / "ref/cut.png", "the board before the kill")
        finally:
            game.send_signal(signal.SIGKILL)
            game.wait()
        journal = drive / "resume-journal"
        check(journal.exists(), "the killed game left its journal")

        # The question as the scripted front end shows it, on a copy of the drive.
        shutil.copytree(drive, tmp / "copy-drive")
        status = headless(program, tmp, "question", "snapshot question\nkey f12\n", tmp / "copy-drive", "--journal")
        check(status == 0, f"F12 at the question ends the scripted run with status 0: {status}")

        recording = tmp / "continued.txt"
        game = subprocess.Popen([program, "--drive", str(drive), "--record", str(recording)], env=display.env)
        try:
            window = display.wait_mapped(game.pid)
            display.focus(window)
            screen_is(display, window, tmp / "ref/question.png", "the next start asks to continue")
            display.keys("Return")
            screen_is(display, window, tmp / "ref/cut.png", "Enter brings the board back as it was")
            check(wait_until(lambda: display.title(window) == "ragyinta \u00b7 1/6 \u00b7 2", 5),
                  f"with its board and switchings in the title: {display.title(window)!r}")
            display.keys("Left", "space")
            screen_is(display, window, tmp / "ref/after.png", "and the game goes on from there")
            display.keys("F12")
            check(game.wait(timeout=10) == 0, "F12 ends the continued game with status 0")
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        check(not journal.exists(), "and leaves no journal")

        # The recording holds the journal's keys, before the live ones.
        text = "".join(line + "\n" for line in recording.read_text().splitlines() if "f12" not in line)
        status = headless(program, tmp, "replayed", text + "snapshot replayed\n", tmp / "replay-drive")
        check(status == 3, f"the continued run's recording replays headless: {status}")
        check((tmp / "ref/replayed.txt").exists()
              and (tmp / "ref/replayed.txt").read_bytes() == (tmp / "ref/after.txt").read_bytes(),
              "to the same board")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
