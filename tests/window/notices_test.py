#!/usr/bin/python3
"""What a window run tells the player outside the picture, on standard error (and in the
window's notice). A recording that cannot be written, or not even started (a missing folder, a
folder in its place): the run, a script replayed in a window that ends with F12, goes on to its
end, says once that the recording is lost and why, and ends with status 1 instead of 0; one that can be written ends with status 0, as before. A drive that
holds other things but no score file: the run says at start that the result cannot be kept,
and why; a table that cannot be read is named by its real path. A screenshot that cannot be written (a file-size limit stands for a full disk) leaves no
file, says why in the window's title, and lets libpng print nothing of its own.

usage: notices_test.py RAGYINTA"""

import os
import resource
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, verdict, wait_until  # noqa: E402


def small_files():
    """A file-size limit of 1 KiB, as a nearly full disk: the table fits, a screenshot does not."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))


def failed_screenshot(program, display, tmp):
    pictures = tmp / "pictures"
    pictures.mkdir()
    env = dict(display.env, HOME=str(tmp), XDG_PICTURES_DIR=str(pictures))
    game = subprocess.Popen([program, "--drive", str(tmp / "shot-drive")], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, preexec_fn=small_files)
    try:
        window = display.wait_mapped(game.pid)
        display.focus(window)
        display.keys("F11")
        told = wait_until(lambda: "screenshot failed" in display.title(window), 10)
        title = display.title(window)
        check(told and "File too large" in title, f"the title says why the screenshot failed: {title!r}")
        display.keys("F12")
        out, err = game.communicate(timeout=20)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    check(game.returncode == 0, f"the game goes on after a failed screenshot: status {game.returncode}")
    left = sorted(p.name for p in pictures.iterdir())
    check(left == [], f"a failed screenshot leaves nothing behind: {left}")
    check("libpng" not in err, f"libpng prints nothing of its own: {err!r}")
    check(err.count("ragyinta: screenshot: cannot write ") == 1 and "File too large" in err,
          f"standard error names the file and the reason: {err!r}")


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        (tmp / "quit.txt").write_text("key space\nkey f12\n")
        (tmp / "a-folder").mkdir()
        records = (("/dev/full", 1, "No space left on device"), (str(tmp / "kept.txt"), 0, None),
                   # One that cannot even be started plays on all the same.
                   (str(tmp / "missing" / "run.txt"), 1, "No such file or directory"),
                   (str(tmp / "a-folder"), 1, "Is a directory"))
        for record, status, reason in records:
            run = subprocess.run([program, "--script", str(tmp / "quit.txt"), "--record", record,
                                  "--drive", str(tmp / "drive")], env=display.env, capture_output=True,
                                 text=True, timeout=60)
            check(run.returncode == status, f"--record {record}: status {run.returncode}, stderr {run.stderr!r}")
            told = run.stderr.count("the recording is lost")
            check(told == (1 if reason else 0), f"--record {record}: the loss is told {told} times")
            if reason:
                check(f"ragyinta: {record}: the recording is lost ({reason}); the game goes on\n" == run.stderr,
                      f"--record {record}: and why: {run.stderr!r}")
        check("key f12" in (tmp / "kept.txt").read_text(), "the kept recording holds the last key")
        check(not (tmp / "missing").exists() and not any((tmp / "a-folder").iterdir()),
              "a recording that could not be started leaves nothing behind")

        (tmp / "other").mkdir()
        (tmp / "other" / "notes").write_text("not a game's drive")
        run = subprocess.run([program, "--script", str(tmp / "quit.txt"), "--drive", str(tmp / "other")],
                             env=display.env, capture_output=True, text=True, timeout=60)
        check(run.returncode == 0, f"a drive without the score file: status {run.returncode}")
        check("ragyinta: this game's result cannot be kept: \\basic: Path not found\n" in run.stderr,
              f"the player is told at start why the result cannot be kept: {run.stderr!r}")

        # A table the game will fail to read at the end: told at start, in the error's words.
        (tmp / "short" / "basic").mkdir(parents=True)
        (tmp / "short" / "basic" / "ragy").write_bytes(b"")
        run = subprocess.run([program, "--script", str(tmp / "quit.txt"), "--drive", str(tmp / "short")],
                             env=display.env, capture_output=True, text=True, timeout=60)
        check(run.returncode == 0, f"a drive with an empty table: status {run.returncode}")
        table = tmp / "short" / "basic" / "ragy"
        check(f"ragyinta: the table {table} cannot be read (Input past end of file): this game's result cannot "
              "be kept; F9 in the window sets the file aside" in run.stderr,
              f"the player is told at start that the table cannot be read, and where it is: {run.stderr!r}")

        failed_screenshot(program, display, tmp)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
