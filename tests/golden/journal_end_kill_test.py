#!/usr/bin/env python3
"""The whole game killed at each step of its end: every rename and removal from the last save of
its journal before the table's rewrite to the journal's removal after it, each killed on its way
in (strace's injection, so a machine's pace never decides where). Continued at the next start,
the result is in the table exactly once, as the uninterrupted game left it: a kill after the
table's rename must not leave a journal that enters the result again.

usage: journal_end_kill_test.py RAGYINTA
Skips (77) where strace is missing or may not trace.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "whole_game.script")
# At the continuation: Enter answers the question (or ends the instructions of a fresh game),
# Enter ends the name entry, N ends the game.
CONTINUE = "key enter\nkey enter\nkey n\n"
CALLS = "renameat,unlinkat"


def game(binary, drive, shots, script, strace=None):
    os.makedirs(shots, exist_ok=True)
    args = [binary, "--headless", "--journal", "--script", script, "--drive", drive, "--snapshots", shots]
    return subprocess.run((strace or []) + args, capture_output=True, text=True, timeout=120)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    binary = os.path.abspath(sys.argv[1])
    strace = shutil.which("strace")
    if not strace:
        print("skipped: no strace")
        return 77
    work = tempfile.mkdtemp()
    failures = []
    try:
        log = os.path.join(work, "calls")
        ref = game(binary, os.path.join(work, "ref"), os.path.join(work, "ref-shots"), SCRIPT,
                   [strace, "-f", "-qq", "-o", log, "-e", "trace=" + CALLS])
        if ref.returncode != 0 or not os.path.exists(log):
            print("skipped: strace cannot trace here:", ref.stderr.strip()[-200:])
            return 77
        table = read(os.path.join(work, "ref", "basic", "ragy"))
        calls = [line for line in open(log).read().splitlines() if "(" in line and "resumed" not in line]
        # The calls of the game's end: from the last journal save before the table's rename, which
        # holds the name typed (killed before it, the continuation would want the name again).
        table_at = max(i for i, line in enumerate(calls) if '"ragy")' in line and "renameat" in line)
        first = max(i for i, line in enumerate(calls[:table_at]) if '"resume-journal")' in line)
        kills = []
        for i in range(first, len(calls)):
            name = calls[i].split()[1].split("(")[0]
            nth = sum(1 for line in calls[:i + 1] if line.split()[1].startswith(name + "("))
            kills.append((name, nth, calls[i].split(None, 1)[1]))
        continuation = os.path.join(work, "continue")
        with open(continuation, "w", encoding="utf-8") as f:
            f.write(CONTINUE)
        for n, (name, nth, call) in enumerate(kills):
            drive = os.path.join(work, "drive%d" % n)
            cut = game(binary, drive, os.path.join(work, "cut%d" % n), SCRIPT,
                       [strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + CALLS,
                        "-e", "inject=%s:signal=KILL:when=%d" % (name, nth)])
            if cut.returncode == 0:
                failures.append("%s: not killed" % call)
                continue
            cont = game(binary, drive, os.path.join(work, "cont%d" % n), continuation)
            if cont.returncode not in (0, 3):
                failures.append("%s: the continuation ended %d: %s" % (call, cont.returncode, cont.stderr))
            now = read(os.path.join(drive, "basic", "ragy"))
            if now != table:
                failures.append("%s: the table after the continuation differs:\n%s" %
                                (call, now.decode("cp437", "replace")))
            if any(".damaged" in entry for entry in os.listdir(drive)):
                failures.append("%s: a journal was set aside" % call)
        print("killed at:", [call for _, _, call in kills])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
