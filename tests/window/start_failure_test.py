#!/usr/bin/python3
"""A run in a window that cannot start says why and ends with its own status: a recording
that cannot be written ends it with status 2 before any window is asked for, and no display
with status 1. Needs no X server: the X11 driver is chosen with no display to reach.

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
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "x11"
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        cases = [
            ([], 1, ["ragyinta: cannot open a window: ", "play a script with --headless --script FILE"]),
            (["--record", str(tmp / "missing" / "run.txt")], 2,
             [f"ragyinta: --record {tmp / 'missing' / 'run.txt'}: cannot write the recording\n"]),
        ]
        for args, status, texts in cases:
            run = subprocess.run([program, "--drive", str(tmp / "drive"), *args], env=env,
                                 capture_output=True, text=True, timeout=30)
            check(run.returncode == status, f"{args}: status {run.returncode}, expected {status}")
            check(all(t in run.stderr for t in texts), f"{args}: says why: {run.stderr!r}")
            check(len(run.stderr.splitlines()) == len(texts), f"{args}: and nothing else")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
