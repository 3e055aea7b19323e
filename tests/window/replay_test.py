#!/usr/bin/python3
"""A live session in a real window, recorded with --record, reproduces the run: played with
xdotool through boards 1 to 3 into board 4, where the handicap flips lamps drawn from the
random generator that the real clock reseeds, the window's own picture of the final screen
(PrintScreen) equals the snapshot of the recording replayed headless, byte for byte. The same
recording replayed in a window with --script gives the same snapshot. The same recording
with its clock readings blanked does not: the readings are what reproduce the flips.

usage: replay_test.py RAGYINTA"""

import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import wait_until, check, verdict  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from board_layout import COLUMNS, ROWS  # noqa: E402

def block(c, r):
    """The cells a switching at (c, r) inverts."""
    return {(c + dc, r + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)
            if 1 <= c + dc <= COLUMNS and 1 <= r + dr <= ROWS}


def all_lit_presses():
    """The switchings that light all the lamps of a dark board (solved over GF(2))."""
    cells = [(c, r) for r in range(1, ROWS + 1) for c in range(1, COLUMNS + 1)]
    index = {cell: i for i, cell in enumerate(cells)}
    n = len(cells)
    # Equation of each lamp: the switchings that reach it, and the wanted state 1.
    equations = [[sum(1 << index[p] for p in block(*cell)), 1] for cell in cells]
    pivots = []
    row = 0
    for col in range(n):
        found = next((k for k in range(row, n) if equations[k][0] >> col & 1), None)
        if found is None:
            continue
        equations[row], equations[found] = equations[found], equations[row]
        for k in range(n):
            if k != row and equations[k][0] >> col & 1:
                equations[k][0] ^= equations[row][0]
                equations[k][1] ^= equations[row][1]
        pivots.append(col)
        row += 1
    assert row == n, "the switching rule is invertible on 13x7"
    return [cells[col] for k, col in enumerate(pivots) if equations[k][1]]


def board_keys(target):
    """Keys that play a dark board from the cursor at (1, 1) until `target` lamps are lit:
    the switchings of the solution row by row, stopping at the one that reaches the target."""
    lit, keys, at = set(), [], (1, 1)
    order = sorted(all_lit_presses(), key=lambda p: (p[1], p[0] if p[1] % 2 else -p[0]))
    for c, r in order:
        keys += ["Right" if c > at[0] else "Left"] * abs(c - at[0])
        keys += ["Down" if r > at[1] else "Up"] * abs(r - at[1])
        keys.append("space")
        at = (c, r)
        lit ^= block(c, r)
        if len(lit) >= target:
            return keys
    raise AssertionError("the solution lights every lamp")


def recorded_keys(pid, path):
    """How many keys the recording of process `pid` holds so far."""
    text = xharness.recording_text(pid, path)
    return sum(len(line.split()) - 1 for line in text.splitlines() if line.startswith("key "))


def headless(program, script, drive, snapshots):
    return subprocess.run([program, "--headless", "--script", str(script), "--drive", str(drive),
                           "--snapshots", str(snapshots)]).returncode


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        # Boards 1 to 3, each ended by a key for its message (two after the third: the
        # congratulation too), then seven switchings of board 4: flips before the 1st, 4th and 7th.
        keys = ["space"]
        for target, waits in ((81, 1), (82, 1), (83, 2)):
            keys += board_keys(target) + ["Escape"] * waits
        keys += ["space", "Right", "space", "Down", "space", "Right", "space", "Up", "space", "Right",
                 "space", "Down", "space"]

        pictures = tmp / "pictures"
        pictures.mkdir()
        record = tmp / "live.txt"
        env = dict(display.env, XDG_PICTURES_DIR=str(pictures))
        def local_hundredths():
            now = time.time()
            t = time.localtime(now)
            return ((t.tm_hour * 60 + t.tm_min) * 60 + min(t.tm_sec, 59)) * 100 + int(now * 100) % 100

        started = local_hundredths()
        live = subprocess.Popen([program, "--drive", str(tmp / "live-drive"), "--record", str(record)],
                                env=env, stdout=subprocess.PIPE, text=True)
        try:
            window = display.wait_mapped(live.pid)
            display.focus(window)
            display.keys(*keys, delay_ms=3)
            # A key is written once the program has polled again after it: then it is done.
            done = wait_until(lambda: recorded_keys(live.pid, record) == len(keys), timeout=30)
            check(done, f"the recording holds all {len(keys)} keys ({recorded_keys(live.pid, record)})")
            display.keys("Print")
            ready = select.select([live.stdout], [], [], 5)[0]
            shots = [Path(live.stdout.readline().strip()) for _ in range(2)] if ready else []
            check(len(shots) == 2 and shots[1].exists(), f"PrintScreen wrote the screen's own picture: {shots}")
            live.send_signal(signal.SIGTERM)
            check(live.wait(timeout=10) == 0, "SIGTERM ends the live run with status 0")
        finally:
            if live.poll() is None:
                live.kill()
                live.wait()

        ended = local_hundredths()
        text = record.read_text()
        check(text.rstrip().endswith("# the window was closed"), "the recording notes the end")
        # The readings are the local time of day while the run lasted, in hundredths.
        readings = []
        for line in text.splitlines():
            if line.startswith("clock "):
                h, m, rest = line.split()[1].split(":")
                sec, hundredths = rest.split(".")
                readings.append(((int(h) * 60 + int(m)) * 60 + int(sec)) * 100 + int(hundredths))
        if started <= ended:
            check(readings and all(started <= r <= ended for r in readings),
                  f"every reading lies within the run, {started} to {ended}: {readings}")
        clocks = [line for line in text.splitlines() if line.startswith("clock ")]
        today = time.strftime("%H:")
        check(len(clocks) >= 5 and any(today in c for c in clocks),
              f"the recording holds the real clock's readings of 4 board starts and the flips: {clocks}")
        if xharness.failures:
            return 1

        script = tmp / "final.txt"
        script.write_text(text + "snapshot final\n")
        status = headless(program, script, tmp / "headless-drive", tmp / "headless")
        check(status == 3, f"the headless replay runs out of keys at the end as expected (status {status})")
        final = tmp / "headless" / "final.png"
        check(final.exists() and final.read_bytes() == shots[1].read_bytes(),
              "the headless replay's final snapshot equals the live window's picture byte for byte")
        check("background 3" in (tmp / "headless" / "final.txt").read_text(), "it is a board screen")

        blank = tmp / "blank-clock.txt"
        blank.write_text(re.sub(r"\d\d:\d\d:\d\d\.\d\d", "00:00:00.00", script.read_text()))
        headless(program, blank, tmp / "blank-drive", tmp / "blank")
        check((tmp / "blank" / "final.png").read_bytes() != shots[1].read_bytes(),
              "with the clock readings blanked the flips differ: the readings reproduce them")

        # The recording replayed visibly in a window, fast, until its snapshot is written.
        replay = subprocess.Popen([program, "--script", str(script), "--replay-speed", "200",
                                   "--drive", str(tmp / "replay-drive"), "--snapshots", str(tmp / "window")],
                                  env=display.env)
        try:
            written = wait_until(lambda: (tmp / "window" / "final.png").exists(), timeout=60, step=0.1)
            time.sleep(0.2)
            check(written, "the window replay writes the final snapshot")
            replay.send_signal(signal.SIGTERM)
            check(replay.wait(timeout=10) == 0, "the window replay ends with status 0 on SIGTERM")
        finally:
            if replay.poll() is None:
                replay.kill()
                replay.wait()
        if written:
            same = (tmp / "window" / "final.txt").read_bytes() == (tmp / "headless" / "final.txt").read_bytes()
            check(same, "the window replay's final snapshot equals the headless one byte for byte")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
