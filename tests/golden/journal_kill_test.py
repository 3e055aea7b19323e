#!/usr/bin/env python3
"""A whole game killed (SIGKILL) at moments spread over its run, journal writes included, and
continued at the next start: wherever the kill landed, the continued game shows what the
uninterrupted one showed there, ends as it did, and leaves the same table. A journal cut short
is set aside as it was, and the game starts as ever.

usage: journal_kill_test.py RAGYINTA
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "whole_game.script")


def run(binary, script_text, drive, shots, journal=True):
    os.makedirs(shots, exist_ok=True)
    path = os.path.join(shots, "script")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script_text)
    args = [binary, "--headless", "--script", path, "--drive", drive, "--snapshots", shots]
    if journal:
        args.append("--journal")
    return subprocess.run(args, capture_output=True, text=True, timeout=120)


def keys_of(line):
    """How many keys a script line types."""
    if line.startswith("key "):
        return len(line.split()) - 1
    if line.startswith("type "):
        return len(line[len("type "):])
    return 0


def journal_keys(text):
    n = 0
    for line in text.splitlines():
        if line.startswith("key "):
            n += len(line.split()) - 1
    return n


def after_keys(lines, n):
    """The index of the first line after the one that typed the n-th key."""
    typed = 0
    for i, line in enumerate(lines):
        if typed == n:
            return i
        typed += keys_of(line)
        if typed > n:
            raise AssertionError("a kill inside a line's keys")
    return len(lines)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    binary = os.path.abspath(sys.argv[1])
    with open(SCRIPT, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    work = tempfile.mkdtemp()
    failures = []
    try:
        whole = run(binary, "".join(lines), os.path.join(work, "ref"), os.path.join(work, "ref-shots"), False)
        assert whole.returncode == 0, whole.stderr
        table = read(os.path.join(work, "ref", "basic", "ragy"))
        total = sum(keys_of(line) for line in lines)
        landed = set()
        kills = 8
        for n in range(kills):
            drive = os.path.join(work, "drive%d" % n)
            shots = os.path.join(work, "shots%d" % n)
            os.makedirs(shots)
            with open(os.path.join(shots, "script"), "w", encoding="utf-8") as f:
                f.write("".join(lines))
            first = subprocess.Popen([binary, "--headless", "--journal", "--script",
                                      os.path.join(shots, "script"), "--drive", drive, "--snapshots", shots],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Killed once its journal holds this many keys, at whatever step it is then: a
            # machine's pace never decides where.
            target = total * n // kills
            journal = os.path.join(drive, "resume-journal")
            deadline = time.monotonic() + 60
            while first.poll() is None and time.monotonic() < deadline:
                try:
                    with open(journal, encoding="utf-8", errors="replace") as f:
                        if journal_keys(f.read()) >= target:
                            break
                except OSError:
                    if target == 0:
                        break
                time.sleep(0.002)
            first.send_signal(signal.SIGKILL)
            first.wait()
            if first.returncode != -signal.SIGKILL:
                continue  # over before the kill
            names = os.listdir(drive) if os.path.isdir(drive) else []
            if any(".damaged" in name for name in names):
                failures.append("kill %d: a journal was set aside: %s" % (n, names))
                continue
            journal = os.path.join(drive, "resume-journal")
            if not os.path.exists(journal):
                # Killed before the first key, or after the result was kept.
                kept = os.path.exists(os.path.join(drive, "basic", "ragy")) and \
                    read(os.path.join(drive, "basic", "ragy")) == table
                landed.add("kept" if kept else "start")
                if not kept:
                    again = run(binary, "".join(lines), drive, os.path.join(work, "again%d" % n))
                    if again.returncode != 0 or read(os.path.join(drive, "basic", "ragy")) != table:
                        failures.append("kill %d: the game started again did not end as the whole one" % n)
                continue
            with open(journal, encoding="utf-8") as f:
                at = after_keys(lines, journal_keys(f.read()))
            rest = [line for line in lines[at:] if not line.startswith("snapshot ")]
            # The picture at the moment of the kill, as the uninterrupted run showed it.
            ref = run(binary, "".join(lines[:at]) + "snapshot here\n", os.path.join(work, "ref%d" % n),
                      os.path.join(work, "ref-shots%d" % n), False)
            assert ref.returncode == 3, ref.stderr
            out = os.path.join(work, "cont%d" % n)
            cont = run(binary, "snapshot question\nkey enter\nsnapshot here\n" + "".join(rest), drive, out)
            landed.add(open(os.path.join(out, "here.txt")).readline().strip() + " after %d lines" % at)
            if cont.returncode != 0:
                failures.append("kill %d: continued run ended %d: %s" % (n, cont.returncode, cont.stderr))
            if "Folytatod?" not in open(os.path.join(out, "question.txt"), encoding="utf-8").read():
                failures.append("kill %d: no question" % n)
            if read(os.path.join(out, "here.txt")) != read(os.path.join(work, "ref-shots%d" % n, "here.txt")):
                failures.append("kill %d: the continued picture differs from the uninterrupted one" % n)
            if read(os.path.join(drive, "basic", "ragy")) != table:
                failures.append("kill %d: the table differs" % n)
            if os.path.exists(journal):
                failures.append("kill %d: the game's end left its journal" % n)
        print("kills landed:", sorted(landed))
        # A journal cut short (as a disk that lost its end leaves it) is set aside, never
        # replayed: the next start is the old one, and the game ends as the whole one did.
        cut_drive = os.path.join(work, "cut")
        partial = run(binary, "".join(lines[:300]), cut_drive, os.path.join(work, "cut-shots"))
        assert partial.returncode == 3, partial.stderr
        journal = os.path.join(cut_drive, "resume-journal")
        damaged = read(journal)[:-7]
        with open(journal, "wb") as f:
            f.write(damaged)
        whole_again = run(binary, "".join(lines), cut_drive, os.path.join(work, "cut-again"))
        if whole_again.returncode != 0 or "set aside" not in whole_again.stderr:
            failures.append("a cut journal: status %d, %r" % (whole_again.returncode, whole_again.stderr))
        aside = os.path.join(cut_drive, "resume-journal.damaged")
        if not os.path.exists(aside) or read(aside) != damaged:
            failures.append("a cut journal is not kept aside as it was")
        if read(os.path.join(cut_drive, "basic", "ragy")) != table:
            failures.append("after a cut journal the table differs")
        if len(landed) < 3:
            failures.append("the kills landed at too few moments: %s" % sorted(landed))
    finally:
        shutil.rmtree(work)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
