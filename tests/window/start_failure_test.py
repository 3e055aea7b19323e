#!/usr/bin/python3
"""A run in a window that cannot start says why and ends with its own status: a recording
inside the drive folder ends it with status 2 before any window is asked for, and no display
with status 1, also where SDL would fall back to a driver that shows nothing (unless that one
is asked for by name). Needs no X server: there is no display to reach.

usage: start_failure_test.py RAGYINTA"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xharness import check, verdict  # noqa: E402


def main():
    program = sys.argv[1]
    plain = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    x11 = dict(plain, SDL_VIDEODRIVER="x11")
    no_window = ["ragyinta: cannot open a window: ", "ragyinta: without a display, play a script with --headless --script FILE\n"]
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # A session's own runtime folder, as a desktop's shell has one, where no Wayland is found.
        no_session = {k: v for k, v in plain.items() if k not in ("XDG_RUNTIME_DIR", "WAYLAND_SOCKET")}
        plain["XDG_RUNTIME_DIR"] = x11["XDG_RUNTIME_DIR"] = str(tmp)
        (tmp / "quit.txt").write_text("key space\nkey f12\n")
        (tmp / "old.txt").write_text("an old recording\n")
        cases = [
            (x11, [], 1, no_window),
            # No run: an old recording stays as it was.
            (x11, ["--record", str(tmp / "old.txt")], 1, no_window),
            # SDL would fall back to a driver that shows nothing, and the game would wait unseen.
            (plain, [], 1, no_window + ["offscreen driver, which shows nothing"]),
            # Nor any session at all, as under su or in a build root: only the game's own lines.
            (no_session, [], 1, no_window + ["offscreen driver, which shows nothing"]),
            # One asked for by name is taken: the script plays to its F12.
            (dict(plain, SDL_VIDEODRIVER="offscreen"), ["--script", str(tmp / "quit.txt")], 0, []),
        ]
        # A recording inside the drive folder, however it is reached, could replace the table:
        # a bad command line, before any window is asked for.
        (tmp / "into-basic").symlink_to(tmp / "fresh" / "basic")  # dangling until that drive is set up
        (tmp / "drive-link").symlink_to(tmp / "drive")
        (tmp / "elsewhere").mkdir()
        (tmp / "elsewhere" / "to-table").symlink_to(tmp / "drive" / "basic" / "ragy")
        # A recording is written where a link leads, even to a file that is not there yet.
        (tmp / "elsewhere" / "to-new").symlink_to(tmp / "drive" / "basic" / "new.txt")
        for record, drive in ((tmp / "drive" / "run.txt", tmp / "drive"),
                              (tmp / "into-basic" / "ragy", tmp / "fresh"),
                              (tmp / "drive" / "basic" / "ragy", tmp / "drive-link" / "."),
                              (tmp / "elsewhere" / "to-table", tmp / "drive"),
                              (tmp / "elsewhere" / "to-new", tmp / "drive"),
                              (tmp / "drive", tmp / "drive")):
            cases.append((x11, ["--record", str(record), "--drive", str(drive)], 2,
                          [f"ragyinta: --record {record}: inside the drive folder {drive}, whose files are the game's own\n"]))
        for env, args, status, texts in cases:
            what = f"{env.get('SDL_VIDEODRIVER', 'no driver asked for')} {args}"
            drive = [] if "--drive" in args else ["--drive", str(tmp / "drive")]
            run = subprocess.run([program, *drive, *args], env=env,
                                 capture_output=True, text=True, timeout=30)
            check(run.returncode == status, f"{what}: status {run.returncode}, expected {status}")
            check(all(t in run.stderr for t in texts), f"{what}: says why: {run.stderr!r}")
            lines = len(no_window) if texts[:2] == no_window else len(texts)
            check(len(run.stderr.splitlines()) == lines, f"{what}: and nothing else")
        check((tmp / "old.txt").read_text() == "an old recording\n", "a run with no window leaves an old recording")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
