#!/usr/bin/python3
"""--record never destroys a file that the run reads, and a kill leaves the old file whole.
A recording replayed into its own name plays the old one and leaves the new one, with the old
file's permissions; a recording through a link is written where the link leads and the link
stays. A run killed with SIGKILL leaves the old file as it was and nothing else in its folder;
one ended by SIGTERM leaves its recording in place of the old one, and nothing else. One that
outgrows the file-size limit (ulimit -f) is lost, and the game plays on. The run's own
standard output or another descriptor (/dev/stdout into a pipe, /dev/fd/N, a shell's
>(command)) takes the recording line by line; a named pipe that nobody reads yet holds up
neither the start nor F12, and its lines go to a reader that comes later; a reader that takes
nothing for a while holds up nothing but the end. A display that goes
(its server killed) ends the run with its recording in place.

usage: recording_test.py RAGYINTA"""

import fcntl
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
    """Each recorded key as a line of its own: keys the game took at once share a line."""
    return [f"key {name}" for line in text.splitlines() if line.startswith("key ")
            for name in line.split()[1:]]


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


def to_descriptors(program, display, tmp):
    """--record /dev/stdout | cat, --record /dev/fd/N and --record >(cat > FILE)."""
    quit_script = tmp / "quit-fd.txt"
    quit_script.write_text("key space\nkey f12\n")
    base = [program, "--script", str(quit_script), "--drive", str(tmp / "fd-drive")]
    run = subprocess.run(base + ["--record", "/dev/stdout"], env=display.env, stdout=subprocess.PIPE,
                         text=True, timeout=60)
    check(run.returncode == 0 and key_lines(run.stdout) == ["key space", "key f12"],
          f"--record /dev/stdout into a pipe: status {run.returncode}, {run.stdout!r}")
    reader, writer = os.pipe()
    game = subprocess.Popen(base + ["--record", f"/dev/fd/{writer}"], env=display.env, pass_fds=[writer])
    os.close(writer)
    with os.fdopen(reader) as r:
        text = r.read()
    status = game.wait(timeout=60)
    check(status == 0 and key_lines(text) == ["key space", "key f12"],
          f"--record /dev/fd/N: status {status}, {text!r}")
    out = tmp / "substituted.txt"
    run = subprocess.run(["bash", "-c", '"$1" "${@:3}" --record >(cat >"$2"); s=$?; wait $!; exit $s',
                          "_", program, str(out)] + base[1:], env=display.env, timeout=60)
    text = out.read_text() if out.exists() else ""
    check(run.returncode == 0 and key_lines(text) == ["key space", "key f12"],
          f"--record >(cat > FILE): status {run.returncode}, {text!r}")


def to_a_reader_that_stops(program, display, tmp):
    """A reader that takes nothing while the game lasts (a pager) holds the game up not at all:
    the run plays to its F12, says that it waits for its reader (on standard error and in the
    window's title), and the reader gets every line."""
    keys = 1000
    script = tmp / "many.txt"
    script.write_text("key right\n" * keys + "key f12\n")
    reader, writer = os.pipe()
    fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)  # a tenth of the recording fills it
    game = subprocess.Popen([program, "--script", str(script), "--replay-speed", "1000", "--drive",
                             str(tmp / "stalled-drive"), "--record", "/dev/stdout"],
                            env=display.env, stdout=writer, stderr=subprocess.PIPE)
    os.close(writer)
    os.set_blocking(game.stderr.fileno(), False)
    stderr = b""

    def waiting():
        nonlocal stderr
        stderr += game.stderr.read() or b""
        return b"waiting for its reader" in stderr or game.poll() is not None
    try:
        reached = wait_until(waiting, 60)
        check(reached and game.poll() is None,
              f"a reader that takes nothing: the run plays to its end and waits for it: {stderr!r}")
        window = display.viewable_window_of(game.pid, display.root)
        title = wait_until(lambda: window is not None and "waiting for the recording's reader" in display.title(window))
        check(title, f"and the window's title says so: {window and display.title(window)!r}")
        text = b""
        with os.fdopen(reader, "rb") as r:
            text = r.read()
        status = game.wait(timeout=20)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    lines = key_lines(text.decode())
    check(status == 0 and len(lines) == keys + 1 and lines[-1] == "key f12",
          f"and the reader then gets every line: status {status}, {len(lines)} key lines")


def to_a_pipe_nobody_reads(program, display, tmp, reader_comes):
    """A named pipe without a reader: the window opens, and F12 ends the run."""
    fifo = tmp / ("read-late" if reader_comes else "unread")
    os.mkfifo(fifo)
    game = subprocess.Popen([program, "--drive", str(tmp / "fifo-drive"), "--record", str(fifo)],
                            env=display.env, stderr=subprocess.PIPE, text=True)
    reader = None
    try:
        window = display.wait_mapped(game.pid, timeout=20)
        check(window is not None, f"a named pipe without a reader ({fifo.name}) holds the window up")
        display.focus(window)
        display.keys("space")
        if reader_comes:
            reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            display.keys("Right")
        display.keys("F12")
        status = game.wait(timeout=20)
        stderr = game.stderr.read()
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    check("nobody reads the pipe yet" in stderr, f"the wait for a reader is told: {stderr!r}")
    if reader_comes:
        text = b""
        while chunk := os.read(reader, 4096):
            text += chunk
        os.close(reader)
        keys = key_lines(text.decode())
        check(status == 0 and keys[:1] == ["key space"] and keys[-1:] == ["key f12"],
              f"a reader that comes later gets every line: status {status}, {text!r}")
    else:
        check(status == 1 and "the recording is lost (nobody opened the pipe to read it)" in stderr,
              f"F12 ends the run; a recording nobody read is lost: status {status}, {stderr!r}")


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
        to_descriptors(program, display, tmp)
        to_a_reader_that_stops(program, display, tmp)
        to_a_pipe_nobody_reads(program, display, tmp, reader_comes=False)
        to_a_pipe_nobody_reads(program, display, tmp, reader_comes=True)
        killed = cut_short(program, display, tmp, signal.SIGKILL)
        check(killed == "the old recording\n", f"SIGKILL: the old file is whole: {killed!r}")
        ended = cut_short(program, display, tmp, signal.SIGTERM)
        check(ended.startswith(HEADER) and key_lines(ended) == ["key space"],
              f"SIGTERM: the run's recording is in place: {ended!r}")
        display_gone(program, tmp)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
