#!/usr/bin/python3
"""Measures the window front end on a private Xvfb server, over several fresh starts:

- first frame: from the start of the process to the window mapped (MapNotify) and to the
  first pixels of the instructions on it (XGetImage polling of the title's row);
- processor time while the program waits 10 s for a key (all threads, /proc/PID/task/*/schedstat
  in nanoseconds, and /proc/PID/stat in clock ticks);
- peak resident memory (VmHWM of /proc/PID/status);
- key to pixels: from an arrow key sent with XTest on the board to the cursor's new place
  showing in the window (XGetImage polling of the two cells), median of many keys.

Targets: first frame within 25 ms, under 0.2 % of one core while waiting, peak RSS under
30 MiB, key to pixels under 1 ms.

With --peer PROGRAM (such as /usr/games/sgt-flip of Debian's sgt-puzzles), a peer's window is
started the same way in the same run, each start after one of the game's: its first frame is
its window mapped and then showing more than one colour.

With --starts N, only the first picture of the starts a player makes is measured, from the
start of the process to the first look at its window that finds it more than one colour
(xharness.watch_from_map: whole rows spread over the window, looked at from its map on): N
starts of each kind, under openbox and with no window manager, as a first start, with a
remembered 1280x960 window and with a remembered fullscreen one; with --peer, each start of
the game is followed by one of the peer, in the same display. Looks that found the window one
colour between its map and its picture (a black frame) are counted too.

usage: window_bench.py RAGYINTA [--runs N] [--idle SECONDS] [--keys N] [--scale N] [--user NAME]
                       [--peer PROGRAM] [--starts N]"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "window"))
import xharness  # noqa: E402
from xharness import picture_box, window_point  # noqa: E402


def cpu_seconds(pid):
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        total += int((task / "schedstat").read_text().split()[0])
    return total / 1e9


def stat_cpu_seconds(pid):
    """utime + stime of /proc/PID/stat: whole clock ticks (10 ms), coarse but independent."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def region(box, source_w, source_h, x1, y1, x2, y2):
    """The window rectangle that shows the screen's pixels x1..x2, y1..y2 when the screen is
    shown in `box`."""
    left, top = window_point(box, source_w, source_h, x1, y1)
    right, bottom = window_point(box, source_w, source_h, x2, y2)
    return left, top, right - left + 1, bottom - top + 1


def grab(display, window, rect):
    x, y, w, h = rect
    return window.get_image(x, y, w, h, display.X.ZPixmap, 0xFFFFFFFF).data


def one_run(display, program, args, drive, player):
    from Xlib import XK
    from Xlib.ext import xtest
    X = display.X
    result = {}
    start = time.perf_counter()
    game = subprocess.Popen([program, "--drive", str(drive), *args], env={**display.env, **player.env},
                            **player.popen)
    try:
        window = display.wait_mapped(game.pid)
        result["map_ms"] = (time.perf_counter() - start) * 1e3
        # The title "R a g y i n t a": row 2, columns 26 to 40 of the text screen. Nothing is
        # shown yet to read the box from; the window opens at a whole scale of the screen, so
        # the screen fills it.
        title = region((0, 0, *display.size(window)), 640, 200, 200, 8, 319, 15)
        while not any(grab(display, window, title)):
            pass
        result["first_frame_ms"] = (time.perf_counter() - start) * 1e3
        display.focus(window)

        before, before_ticks = cpu_seconds(game.pid), stat_cpu_seconds(game.pid)
        time.sleep(args_ns.idle)
        result["idle_cpu_percent"] = (cpu_seconds(game.pid) - before) / args_ns.idle * 100
        result["idle_cpu_percent_stat"] = (stat_cpu_seconds(game.pid) - before_ticks) / args_ns.idle * 100

        def press(name):
            code = display.x.keysym_to_keycode(XK.string_to_keysym(name))
            xtest.fake_input(display.x, X.KeyPress, code)
            xtest.fake_input(display.x, X.KeyRelease, code)
            display.x.flush()

        press("space")  # the instructions end: the board
        time.sleep(0.3)
        board = picture_box(display.shot(window))  # the board's field reaches the screen's edges
        if board is None:
            raise RuntimeError("the board is not shown")
        cells = region(board, 320, 200, 59, 63, 82, 70)  # cells (1, 1) and (2, 1)
        latencies = []
        for i in range(args_ns.keys):
            shown = grab(display, window, cells)
            sent = time.perf_counter()
            press("Right" if i % 2 == 0 else "Left")
            while grab(display, window, cells) == shown:
                if time.perf_counter() - sent > 1:
                    raise RuntimeError("the cursor did not move")
            latencies.append((time.perf_counter() - sent) * 1e3)
            time.sleep(0.02)
        result["key_to_pixels_ms"] = statistics.median(latencies)
        result["peak_rss_mib"] = peak_rss_kib(game.pid) / 1024
    finally:
        game.terminate()
        game.wait(timeout=10)
    return result


def peer_run(display, program, player):
    """The peer's start: to its window mapped, and to that window showing more than one colour."""
    result = {}
    start = time.perf_counter()
    peer = subprocess.Popen([program], env={**display.env, **player.env}, **player.popen,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = display.wait_mapped(peer.pid)
        result["map_ms"] = (time.perf_counter() - start) * 1e3
        while True:
            width, height = display.size(window)
            data = grab(display, window, (0, 0, width, height))
            if len({data[i:i + 3] for i in range(0, len(data), 4 * 7)}) > 1:
                break
        result["first_frame_ms"] = (time.perf_counter() - start) * 1e3
    finally:
        peer.terminate()
        peer.wait(timeout=10)
    return result


class Player:
    """Who the game runs as: this process, or `user` with a fresh home in `tmp`."""

    def __init__(self, user, tmp):
        self.home, self.env, self.popen = tmp, {}, {}
        if user:
            import pwd
            entry = pwd.getpwnam(user)
            self.home = tmp / "home"
            self.home.mkdir()
            os.chown(self.home, entry.pw_uid, entry.pw_gid)
            os.chmod(tmp, 0o755)
            # The window keeps its state in the player's own home, not in the harness's folder.
            self.env = {"HOME": str(self.home), "USER": user,
                        "XDG_STATE_HOME": str(self.home / ".local" / "state")}
            self.popen = {"user": entry.pw_uid, "group": entry.pw_gid, "extra_groups": [], "cwd": str(self.home)}
            self.ids = (entry.pw_uid, entry.pw_gid)


START_KINDS = [  # what the last run left in the player's state
    ("first start", None),
    ("remembered 1280x960", "width 1280\nheight 960\nfullscreen 0\n"),
    ("remembered fullscreen", "width 1280\nheight 960\nfullscreen 1\n"),
]


def first_picture(display, command, player):
    """One start of `command`: ms from the process's start to its window's map and to its first
    picture that is not one colour, and the looks between that found it one colour."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env={**display.env, **player.env}, **player.popen,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        seen = xharness.watch_from_map(display, process.pid, timeout=60, settle=0.2)
        return {"map_ms": (seen["mapped"] - start) * 1e3, "picture_ms": (seen["picture"] - start) * 1e3,
                "blank_looks": seen["blank_looks"]}
    finally:
        process.terminate()
        process.wait(timeout=10)


def starts_bench(args):
    """The player's starts, interleaved with the peer's; a table of medians and ratios."""
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        player = Player(args.user, Path(tmp))
        drive, quit_script = player.home / "drive", Path(tmp) / "quit.txt"
        quit_script.write_text("key f12\n")
        subprocess.run([args.program, "--headless", "--script", str(quit_script), "--drive", str(drive)],
                       check=True, env={**os.environ, **player.env}, **player.popen)
        state = player.home / ".local" / "state" if args.user else None
        for managed in (False, True):
            with xharness.Display(1280, 1024) as display:
                manager = display.window_manager() if managed else None
                setting = (state or Path(display.state)) / "ragyinta" / "window"
                try:
                    for kind, left in START_KINDS:
                        game, peer = [], []
                        for n in range(args.starts):
                            setting.parent.mkdir(parents=True, exist_ok=True)
                            if left is None:
                                setting.unlink(missing_ok=True)
                            else:
                                setting.write_text(left)
                            if args.user:
                                for folder in [setting.parent, setting.parent.parent, setting.parent.parent.parent]:
                                    os.chown(folder, *player.ids)
                                if setting.exists():
                                    os.chown(setting, *player.ids)
                            game.append(first_picture(display, [args.program, "--drive", str(drive)], player))
                            if args.peer:
                                peer.append(first_picture(display, [args.peer], player))
                        where = "openbox" if managed else "bare X"
                        line = f"{where:8} {kind:22} game {median(game, 'picture_ms'):7.1f} ms"
                        line += f" (map {median(game, 'map_ms'):6.1f}, one-colour looks {total(game)})"
                        if peer:
                            ratio = median(game, "picture_ms") / median(peer, "picture_ms")
                            line += f", peer {median(peer, 'picture_ms'):7.1f} ms (one-colour looks {total(peer)})"
                            line += f", ratio {ratio:.2f}"
                        print(line, flush=True)
                        rows.append(line)
                finally:
                    if manager:
                        manager.terminate()
                        manager.wait(timeout=10)
    who = f"as {args.user}" if args.user else "as this user"
    print(f"\nmedians of {args.starts} starts of each kind, {who}, from the start of the process to the "
          "first picture that is not one colour:")
    for line in rows:
        print("  " + line)
    return 0


def median(results, key):
    return statistics.median(r[key] for r in results)


def total(results):
    return sum(r["blank_looks"] for r in results)


def main():
    global args_ns
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--keys", type=int, default=40)
    parser.add_argument("--scale", type=int, default=0, help="window scale (default: fit the 1280x1024 screen)")
    parser.add_argument("--peer", help="a peer program whose first frame is measured beside the game's")
    parser.add_argument("--user", help="start the game as this user, with a home of its own: an ordinary "
                        "player's start (libX11 keeps no compose cache for root), e.g. --user nobody")
    parser.add_argument("--starts", type=int, help="measure only the first picture of N starts of each kind")
    args_ns = parser.parse_args()
    args_ns.program = os.path.abspath(args_ns.program)
    xharness.require_tools()
    if args_ns.starts:
        return starts_bench(args_ns)
    extra = ["--scale", str(args_ns.scale)] if args_ns.scale else []
    runs, peer_runs = [], []
    with tempfile.TemporaryDirectory() as tmp, xharness.Display(1280, 1024) as display:
        # The drive is made once beforehand: a player's first start ever also writes the first
        # table, every later start finds it.
        player = Player(args_ns.user, Path(tmp))
        drive, quit_script = player.home / "drive", Path(tmp) / "quit.txt"
        quit_script.write_text("key f12\n")
        subprocess.run([args_ns.program, "--headless", "--script", str(quit_script), "--drive", str(drive)],
                       check=True, env={**os.environ, **player.env}, **player.popen)
        for n in range(args_ns.runs):
            r = one_run(display, args_ns.program, extra, drive, player)
            runs.append(r)
            print(f"run {n + 1}: " + ", ".join(f"{k} {v:.3f}" for k, v in r.items()), flush=True)
            if args_ns.peer:
                p = peer_run(display, args_ns.peer, player)
                peer_runs.append(p)
                print(f"  peer: " + ", ".join(f"{k} {v:.3f}" for k, v in p.items()), flush=True)
    targets = {"map_ms": None, "first_frame_ms": 25, "idle_cpu_percent": 0.2, "idle_cpu_percent_stat": 0.2,
               "peak_rss_mib": 30,
               "key_to_pixels_ms": 1}
    who = f", as {args_ns.user}" if args_ns.user else ""
    print(f"\nmedian of {len(runs)} runs (window {'scale ' + str(args_ns.scale) if args_ns.scale else 'fitted'}{who}):")
    for key, target in targets.items():
        value = statistics.median(r[key] for r in runs)
        verdict = "" if target is None else ("  ok" if value < target else f"  over the target {target}")
        print(f"  {key:22} {value:9.3f}{verdict}")
    if peer_runs:
        print(f"peer {args_ns.peer}, median of {len(peer_runs)} runs:")
        for key in ["map_ms", "first_frame_ms"]:
            value = statistics.median(r[key] for r in peer_runs)
            ratio = statistics.median(r[key] for r in runs) / value
            print(f"  {key:22} {value:9.3f}  (the game's is {ratio:.2f} of it)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
