#!/usr/bin/python3
"""--record never destroys a file that the run reads, and a kill leaves the old file whole.
A recording replayed into its own name plays the old one and leaves the new one, with the old
file's permissions; a recording through a link is written where the link leads and the link
stays. A run killed with SIGKILL leaves the old file as it was and nothing else in its folder;
one ended by SIGTERM leaves its recording in place of the old one, and nothing else. One that
outgrows the file-size limit (ulimit -f) is lost, and the game plays on. A display that goes
(its server killed) ends the run with its recording in place.

usage: recording_test.py RAGYINTA"""

import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import check, verdict, wait_until  # noqa: E402

HEADER = "# ragyinta: a recorded run; play it with --script FILE, in a window or --headless\n"


def key_lines(text):
    return [line for line in text.splitlines() if line.startswith("key ")]


def replayed(program, tmp, text, name):
    """The status of `text` replayed headless."""
    (tmp / f"{name}-replay.txt").write_text(text)
    return subprocess.run([program, "--headless", "--script", str(tmp / f"{name}-replay.txt"),
                           "--drive", str(tmp / f"{name}-replay-drive")], timeout=60).returncode


def into_own_name(program, display, tmp):
    folder = tmp / "own"
    folder.mkdir()
    same = folder / "same.txt"
    same.write_text(HEADER + "key space\nkey right space\nkey f12\n")
    same.chmod(0o640)
    try:
        run = subprocess.run([program, "--script", str(same), "--record", str(same), "--replay-speed", "8",
                              "--drive", str(tmp / "own-drive")], env=display.env, timeout=60)
        status = run.returncode
    except subprocess.TimeoutExpired:
        status = "none: the run waited for good"
    check(status == 0, f"a recording replayed into its own name plays to its F12: status {status}")
    text = same.read_text()
    check(text.startswith(HEADER) and key_lines(text) == ["key space", "key right", "key space", "key f12"],
          f"and leaves the new recording of the same keys: {text!r}")
    check(same.stat().st_mode & 0o777 == 0o640, f"with the old file's permissions: {same.stat().st_mode:o}")
    check(sorted(p.name for p in folder.iterdir()) == ["same.txt"], f"and nothing else: {list(folder.iterdir())}")
    check(replayed(program, tmp, text, "own") == 0, "the new recording replays headless to its end")


def through_a_link(program, display, tmp):
    (tmp / "linked").mkdir()
    real = tmp / "linked" / "real.txt"
    real.write_text("old\n")
    link = tmp / "link.txt"
    link.symlink_to(real)
    (tmp / "quit.txt").write_text("key space\nkey f12\n")
    run = subprocess.run([program, "--script", str(tmp / "quit.txt"), "--record", str(link),
                          "--drive", str(tmp / "link-drive")], env=display.env, timeout=60)
    check(run.returncode == 0, f"a recording through a link: status {run.returncode}")
    check(link.is_symlink() and key_lines(real.read_text()) == ["key space", "key f12"],
          f"is written where the link leads, and the link stays: {real.read_text()!r}")


def cut_short(program, display, tmp, how):
    """A live run recorded over an old file, ended by the signal `how` after its first key."""
    name = signal.Signals(how).name
    folder = tmp / name
    folder.mkdir()
    record = folder / "run.txt"
    record.write_text("the old recording\n")
    game = subprocess.Popen([program, "--drive", str(tmp / f"{name}-drive"), "--record", str(record)],
                            env=display.env)
    try:
        window = display.wait_mapped(game.pid)
        display.focus(window)
        display.keys("space")
        seen = wait_until(lambda: "key space" in xharness.recording_text(game.pid, record), 20)
        check(seen, f"{name}: the live recording holds the first key")
        check(record.read_text() == "the old recording\n", f"{name}: while the run lasts the old file stays")
        game.send_signal(how)
        status = game.wait(timeout=20)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    names = sorted(p.name for p in folder.iterdir())
    check(names == ["run.txt"], f"{name} (status {status}): nothing is left beside the recording: {names}")
    return record.read_text()


def past_the_size_limit(program, display, tmp):
    """A recording that outgrows the file-size limit (ulimit -f) is lost; the game plays on."""
    record = tmp / "limited.txt"
    limit = 1024
    # A drive already set up: nothing is written to it before the recording outgrows the limit.
    (tmp / "limited-drive" / "basic").mkdir(parents=True)
    (tmp / "limited-drive" / "basic" / "ragy").write_bytes(b'"Senki"," 0"\r\n' * 9)

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    game = subprocess.Popen([program, "--drive", str(tmp / "limited-drive"), "--record", str(record)],
                            env=display.env, stderr=subprocess.PIPE, text=True, preexec_fn=limited)
    try:
        window = display.wait_mapped(game.pid)
        display.focus(window)
        display.keys("space")
        # One key line a poll: each of them a write, well past the limit.
        for _ in range(150):
            display.keys("Right", "Left", delay_ms=2)
            if "the recording is lost" in display.title(window):
                break
        told = wait_until(lambda: "the recording is lost" in display.title(window), 10)
        check(told, f"past the file-size limit the window tells that the recording is lost: {display.title(window)!r}")
        check(game.poll() is None, f"and the game plays on ({game.poll()})")
        display.keys("F12")
        status = game.wait(timeout=20)
        stderr = game.stderr.read()
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    check(status == 1, f"F12 then ends the run with status {status}")
    check(stderr.count("the recording is lost (File too large)") == 1, f"told once, and why: {stderr!r}")
    check(not record.exists() and sorted(p.name for p in tmp.iterdir() if p.name.startswith(".limited")) == [],
          "and nothing of it is left")


def display_gone(program, tmp):
    """A display that goes (its server killed) ends the run with its recording in place."""
    display = xharness.Display()
    record = tmp / "gone.txt"
    game = subprocess.Popen([program, "--drive", str(tmp / "gone-drive"), "--record", str(record)],
                            env=display.env, stderr=subprocess.PIPE, text=True)
    try:
        window = display.wait_mapped(game.pid)
        display.focus(window)
        display.keys("space", "Right")
        wait_until(lambda: len(key_lines(xharness.recording_text(game.pid, str(record)))) == 2, 10)
        display.server.kill()
        display.server.wait()
        err = game.communicate(timeout=20)[1]
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        shutil.rmtree(display.state, ignore_errors=True)
    text = record.read_text() if record.exists() else ""
    check(game.returncode == 0 and key_lines(text) == ["key space", "key right"]
          and "# the connection to the display was lost" in text,
          f"a display that goes: the recording is in place, status {game.returncode}: {text!r} {err!r}")


def main():
    program = sys.argv[1]
    xharness.require_tools()
    with tempfile.TemporaryDirectory() as tmp, xharness.Display() as display:
        tmp = Path(tmp)
        into_own_name(program, display, tmp)
        past_the_size_limit(program, display, tmp)
        through_a_link(program, display, tmp)
        killed = cut_short(program, display, tmp, signal.SIGKILL)
        check(killed == "the old recording\n", f"SIGKILL: the old file is whole: {killed!r}")
        ended = cut_short(program, display, tmp, signal.SIGTERM)
        check(ended.startswith(HEADER) and key_lines(ended) == ["key space"],
              f"SIGTERM: the run's recording is in place: {ended!r}")
        display_gone(program, tmp)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
