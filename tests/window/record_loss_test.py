#!/usr/bin/python3
"""A recording that cannot be written: the run, a script replayed in a window that ends with
F12, goes on to its end, says once on standard error that the recording is lost, and ends
with status 1 instead of 0. A recording that can be written ends with status 0, as before.

usage: record_loss_test.py RAGYINTA"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, verdict  # noqa: E402


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        (tmp / "quit.txt").write_text("key space\nkey f12\n")
        for record, status, lost in (("/dev/full", 1, True), (str(tmp / "kept.txt"), 0, False)):
            run = subprocess.run([program, "--script", str(tmp / "quit.txt"), "--record", record,
                                  "--drive", str(tmp / "drive")], env=display.env, capture_output=True,
                                 text=True, timeout=60)
            check(run.returncode == status, f"--record {record}: status {run.returncode}, stderr {run.stderr!r}")
            told = run.stderr.count("the recording is lost")
            check(told == (1 if lost else 0), f"--record {record}: the loss is told {told} times")
        check("key f12" in (tmp / "kept.txt").read_text(), "the kept recording holds the last key")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
