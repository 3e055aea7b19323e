#!/usr/bin/python3
"""The recording of a game played in a terminal (tmux, as in tmux_game_test.py), against the
ways a pipe's reader and the system can fail it.

- A reader that opened the pipe and takes nothing: after F12 the terminal says, on the screen
  the player sees, that the run waits for its reader; Ctrl-C gives it up, the recording is said
  to be lost, the status is 1 and the terminal is given back.
- A reader that goes away during the game: the loss is told on the screen and the status is 1.
- The terminal itself named as the recording (/dev/stdout, /dev/stderr, /dev/tty, its own
  name), where the game would draw over the lines and they over the game: refused at start
  with status 2; standard error sent to a file, /dev/stderr is that file and records.
- A display named that cannot be reached: the game falls back to the terminal, and a named
  pipe's reader gets the whole recording, not a recording cut short by the window that could
  not open; a file named keeps its old content until the run ends.
- SIGHUP and SIGTERM during the game: the recording is in place, whole, and the status is 0.
- SIGKILL during the game: the old file under the name is as it was, and nothing else is left
  beside it once the next recording to the name has started.

usage: tmux_recording_test.py RAGYINTA"""

import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_game_test as tg  # noqa: E402
from tmux_game_test import Terminal, check, shows, wait_until  # noqa: E402


def start_board(t):
    shows(t, "A folytatáshoz")
    t.keys("Space")
    return shows(t, "Arrows move")


def switch_many(t, count):
    for _ in range(count // 10):
        t.keys(*(["Right", "Space"] * 10))
    return shows(t, f"switchings {count}")


def stalled_reader(program, tmp):
    fifo = tmp / "stalled.fifo"
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 4096)  # a few hundred switchings fill it
    t = Terminal(tmp, "stalled", f"'{program}' --terminal --drive '{tmp}/stalled-drive' --record '{fifo}'")
    try:
        start_board(t)
        check(switch_many(t, 200), "two hundred switchings are played while the reader takes nothing")
        t.keys("F12")
        told = shows(t, "waiting for its reader to take the rest", 5)
        check(told and t.status(0.2) is None,
              "after F12 the wait for the reader is told on the terminal while it lasts")
        t.keys("C-c")
        status = t.status()
        check(status == 1, f"Ctrl-C gives the wait up: status {status}")
        check(shows(t, "the recording is lost (cut short"), "and the recording is said to be lost")
        t.given_back("after a wait for a reader given up")
    finally:
        t.close()
        os.close(reader)


def reader_gone(program, tmp):
    fifo = tmp / "gone.fifo"
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    t = Terminal(tmp, "gone", f"'{program}' --terminal --drive '{tmp}/gone-drive' --record '{fifo}'")
    try:
        start_board(t)
        t.keys("Right", "Space")
        shows(t, "switchings 1")
        os.close(reader)
        reader = None
        t.keys("Right", "Space")
        check(shows(t, "a felvétel elveszett (Broken pipe)"), "a reader gone is told on the screen")
        t.keys("F12")
        status = t.status()
        check(status == 1, f"and the run ends with status {status}")
        t.given_back("after a reader gone")
    finally:
        t.close()
        if reader is not None:
            os.close(reader)


def into_the_terminal(program, tmp):
    for number, name in enumerate(("/dev/stdout", "/dev/stderr", "/dev/tty", "$(tty)")):
        t = Terminal(tmp, f"itself{number}", f"'{program}' --terminal --drive '{tmp}/itself-drive' --record {name}")
        try:
            status = t.status()
            check(status == 2 and shows(t, "the terminal that the game is played in"),
                  f"--record {name} in the terminal is refused: status {status}")
        finally:
            t.close()
    errors = tmp / "errors.txt"
    t = Terminal(tmp, "errors-file", f"'{program}' --terminal --drive '{tmp}/itself-drive' --record /dev/stderr "
                 f"2>'{errors}'")
    try:
        start_board(t)
        t.keys("F12")
        status = t.status()
        check(status == 0 and "key f12" in errors.read_text(),
              f"--record /dev/stderr with standard error in a file records there: status {status}")
    finally:
        t.close()


def after_a_window_that_cannot_open(program, tmp):
    fifo = tmp / "fallback.fifo"
    os.mkfifo(fifo)
    out = tmp / "fallback.out"
    reader = subprocess.Popen(["cat", str(fifo)], stdout=open(out, "wb"))
    t = Terminal(tmp, "fallback", f"'{program}' --drive '{tmp}/fallback-drive' --record '{fifo}'",
                 env={"DISPLAY": ":4242"})
    try:
        start_board(t)
        t.keys("Right", "Space")
        shows(t, "switchings 1")
        t.keys("F12")
        status = t.status()
        reader.wait(timeout=10)
        text = out.read_text()
        check(status == 0 and "key f12" in text,
              f"a window that cannot open hands its recording to the terminal: status {status}, {text!r}")
    finally:
        t.close()
        if reader.poll() is None:
            reader.kill()
    record = tmp / "fallback.txt"
    record.write_text("the old file\n")
    t = Terminal(tmp, "fallback-file", f"'{program}' --drive '{tmp}/fallback-drive' --record '{record}'",
                 env={"DISPLAY": ":4242"})
    try:
        start_board(t)
        check(record.read_text() == "the old file\n", "the old file stays while the run lasts")
        t.keys("F12")
        check(t.status() == 0 and "key f12" in record.read_text(), "and is replaced by the recording at its end")
    finally:
        t.close()


def ended_by(program, tmp, name, signal_number, expected_status):
    record = tmp / f"{name}.txt"
    record.write_text("the old file\n")
    t = Terminal(tmp, name, f"'{program}' --terminal --drive '{tmp}/{name}-drive' --record '{record}'")
    try:
        start_board(t)
        t.keys("Right", "Space")
        shows(t, "switchings 1")
        os.kill(t.program_pid(), signal_number)
        status = t.status()
        check(status == expected_status if expected_status is not None else status not in (None, 0),
              f"{name}: the run ends with status {status}")
    finally:
        t.close()
    return record


def main():
    program = sys.argv[1]
    if not shutil.which("tmux"):
        print("SKIP: tmux is not installed (scripts/install-deps.sh test installs it)")
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        stalled_reader(program, tmp)
        reader_gone(program, tmp)
        into_the_terminal(program, tmp)
        after_a_window_that_cannot_open(program, tmp)
        for name, number in (("sighup", 1), ("sigterm", 15)):
            text = ended_by(program, tmp, name, number, 0).read_text()
            check("key right" in text and "key space" in text and "the old file" not in text,
                  f"{name}: the recording is in place, with the keys played")
        record = ended_by(program, tmp, "sigkill", 9, None)
        check(record.read_text() == "the old file\n", "SIGKILL: the old file is as it was")
        t = Terminal(tmp, "after-kill", f"'{program}' --terminal --drive '{tmp}/sigkill-drive' --record '{record}'")
        try:
            start_board(t)
            left = wait_until(lambda: sorted(p.name for p in tmp.glob(".sigkill.txt.rec-*")) == [], 2)
            check(left, "the next recording to the name clears what the killed run left")
            t.keys("F12")
            check(t.status() == 0, "and ends with status 0 on F12")
        finally:
            t.close()
    print(f"{len(tg.failures)} failed" if tg.failures else "all passed")
    return 1 if tg.failures else 0


if __name__ == "__main__":
    sys.exit(main())
