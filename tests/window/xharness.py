"""Runs ragyinta in a real window on a private Xvfb server: the display, the program's window,
screenshots, keys, and where in its window the screen is shown. Shared by the window tests and
the window benchmark."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for the window tests

# The checks of one test run: each prints a line; the run fails if any of them failed.
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def verdict():
    """The test's exit status: 1 when a check failed."""
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0



def require_tools():
    """Skips the test, saying what is missing, when there is no Xvfb, xdotool or python3-xlib."""
    missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
    try:
        import Xlib.display  # noqa: F401
    except ImportError:
        missing.append(f"python3-xlib (for {sys.executable})")
    if missing:
        print("skipped: " + " and ".join(missing) + " not installed (sh scripts/install-deps.sh test)")
        sys.exit(SKIP)


def lit_extent(picture):
    """The smallest rectangle (left, top, right, bottom, inclusive) that holds every pixel of
    `picture` that is not black, or None when all of it is black."""
    W, H = picture.width, picture.height
    rows = [y for y in range(H) if any(picture.pixels[y * W:(y + 1) * W])]
    if not rows:
        return None
    left, right = W - 1, 0
    for y in rows:
        row = picture.pixels[y * W:(y + 1) * W]
        left = min(left, next(x for x, c in enumerate(row) if c))
        right = max(right, W - 1 - next(x for x, c in enumerate(reversed(row)) if c))
    return left, rows[0], right, rows[-1]


def picture_box(shot, expected=None):
    """Where the window's screenshot `shot` shows the screen: (x, y, width, height), read from
    the picture itself. The window is black around the screen, so the screen's pixels that are
    not black (those of `expected`, the program's own picture, or when it is not given a
    screen lit up to its edges) give the box's scale and place. None while nothing is shown."""
    shown = lit_extent(shot)
    if shown is None:
        return None
    if expected is None:
        left, top, right, bottom = shown
        return left, top, right - left + 1, bottom - top + 1
    lit = lit_extent(expected)
    if lit is None:
        return None

    def axis(d0, d1, s0, s1, size):
        length = round((d1 - d0 + 1) * size / (s1 - s0 + 1))
        return d0 - round(s0 * length / size), length

    x, w = axis(shown[0], shown[2], lit[0], lit[2], expected.width)
    y, h = axis(shown[1], shown[3], lit[1], lit[3], expected.height)
    return x, y, w, h


class Picture:
    """Pixels as 0xRRGGBB values, row by row."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    @staticmethod
    def from_png(path):
        with open(path, "rb") as f:
            header = f.read(24)
        width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
        rgb = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
        pixels = [rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2] for i in range(0, len(rgb), 3)]
        return Picture(width, height, pixels)


def mismatches(expected, shot, box):
    """The screen's pixels (of `expected`, the program's own picture) that the window's
    screenshot does not show in their exact colour. Pixels next to a different colour are
    left out: the window may blend a border."""
    bx, by, bw, bh = box
    bad, checked = [], 0
    W, H = expected.width, expected.height
    for sy in range(1, H - 1):
        above, row, below = (expected.pixels[(sy + d) * W:(sy + d + 1) * W] for d in (-1, 0, 1))
        dy = by + int((sy + 0.5) * bh / H)
        for sx in range(1, W - 1):
            c = row[sx]
            if not (row[sx - 1] == c == row[sx + 1] == above[sx - 1] == above[sx] == above[sx + 1]
                    == below[sx - 1] == below[sx] == below[sx + 1]):
                continue
            checked += 1
            dx = bx + int((sx + 0.5) * bw / W)
            shown = shot.at(dx, dy) if 0 <= dx < shot.width and 0 <= dy < shot.height else None
            if shown != c:
                bad.append((sx, sy, c, shown))
    return bad, checked


def notice_room(height):
    """The pixels that a window `height` pixels tall keeps under its picture for a notice: two
    lines of the 8-pixel font, 3 apart and 4 from the edges, at a scale of one for every 400."""
    return max(1, height // 400) * (2 * 8 + 3 + 2 * 4)


def whole_scale_height(picture_height):
    """The height of a window that shows a picture `picture_height` pixels tall at a whole
    scale, with the notice's room under it: the least that leaves the picture whole."""
    height = picture_height
    while height - notice_room(height) < picture_height:
        height += 1
    return height


def window_point(box, source_width, source_height, sx, sy):
    """The window pixel at the centre of the screen's pixel (sx, sy)."""
    bx, by, bw, bh = box
    return bx + int((sx + 0.5) * bw / source_width), by + int((sy + 0.5) * bh / source_height)


class Display:
    """A private Xvfb server, started with -noreset on a display number that it picks itself
    (-displayfd), so tests running side by side never meet; ended by its process id."""

    def __init__(self, width=1280, height=1024):
        import Xlib.display
        from Xlib import X
        self.X = X
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
             "-screen", "0", f"{width}x{height}x24"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if not select.select([read_end], [], [], max(0, deadline - time.monotonic()))[0]:
                self.server.kill()
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb ended at start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.x = Xlib.display.Display(self.name)
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()
        # The window remembers its size and mode in XDG_STATE_HOME: each display keeps its
        # own, so that no test starts as another (or the user's own game) left the window.
        self.state = tempfile.mkdtemp(prefix="ragy-state-")
        self.env = dict(os.environ, DISPLAY=self.name, XDG_STATE_HOME=self.state)
        self.env.pop("WAYLAND_DISPLAY", None)

    def close(self):
        shutil.rmtree(self.state, ignore_errors=True)
        self.x.close()
        self.server.terminate()
        self.server.wait(timeout=10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def pid_of(self, window):
        atom = self.x.intern_atom("_NET_WM_PID")
        try:
            prop = window.get_full_property(atom, self.X.AnyPropertyType)
        except Exception:
            return None
        return prop.value[0] if prop and len(prop.value) else None

    def viewable_window_of(self, pid, window):
        """`window` or, when a window manager framed it, the child inside it that belongs to
        process `pid` and is shown."""
        candidates = [window]
        try:
            candidates += window.query_tree().children
        except Exception:
            pass
        for w in candidates:
            try:
                if self.pid_of(w) == pid and w.get_attributes().map_state == self.X.IsViewable:
                    return w
            except Exception:
                continue
        return None

    def wait_mapped(self, pid, timeout=None):
        """The window of process `pid`, once the server shows it mapped. The wait is woken by
        the server's events and by the end of the process, not by a clock, so that a loaded
        machine only makes it longer (`timeout`, in seconds, bounds it only when given). A
        window manager maps its frame and the client inside it in either order, and the
        client's MapNotify then goes to the frame: every top-level window's own structure
        events are asked for as soon as it is seen, so the client's map wakes the wait too."""
        deadline = None if timeout is None else time.monotonic() + timeout
        try:
            ended = os.pidfd_open(pid)
        except ProcessLookupError:
            raise RuntimeError("the program ended before its window was mapped") from None
        try:
            while True:
                while self.x.pending_events():
                    self.x.next_event()
                for top in self.root.query_tree().children:
                    try:
                        top.change_attributes(event_mask=self.X.SubstructureNotifyMask | self.X.StructureNotifyMask)
                    except Exception:
                        continue
                    found = self.viewable_window_of(pid, top)
                    if found:
                        return found
                self.x.sync()
                if self.x.pending_events():
                    continue
                remaining = None if deadline is None else max(0.0, deadline - time.monotonic())
                ready = select.select([self.x.fileno(), ended], [], [], remaining)[0]
                if ended in ready:
                    raise RuntimeError("the program ended before its window was mapped")
                if not ready:
                    raise RuntimeError(f"the program's window was not mapped in {timeout} s")
        finally:
            os.close(ended)

    def title(self, window):
        """The window's title as its UTF-8 _NET_WM_NAME gives it ("" when it has none)."""
        try:
            prop = window.get_full_property(self.x.intern_atom("_NET_WM_NAME"), self.x.intern_atom("UTF8_STRING"))
        except Exception:
            return ""
        if not prop:
            return ""
        value = prop.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)

    def size(self, window):
        g = window.get_geometry()
        return g.width, g.height

    def shot(self, window, x=0, y=0, width=None, height=None):
        """The window's pixels (or a part of them) as the server holds them."""
        if width is None:
            width, height = self.size(window)
        data = window.get_image(x, y, width, height, self.X.ZPixmap, 0xFFFFFFFF).data
        pixels = [data[i + 2] << 16 | data[i + 1] << 8 | data[i] for i in range(0, len(data), 4)]
        return Picture(width, height, pixels)

    def focus(self, window):
        window.set_input_focus(self.X.RevertToParent, self.X.CurrentTime)
        self.x.sync()

    def window_manager(self):
        """Starts openbox on this display and waits (10 s at most) until it has taken the
        screen; the caller ends it."""
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                         env=self.env, capture_output=True, text=True).stdout, 10)
        # The property is set before the manager takes the windows that come: a window mapped
        # in that moment stays unmapped and unmanaged for good. A probe window framed by the
        # manager tells that it manages new windows.
        probe = self.root.create_window(0, 0, 10, 10, 0, self.x.screen().root_depth)
        probe.map()
        self.x.sync()
        wait_until(lambda: probe.query_tree().parent.id != self.root.id, 10)
        probe.destroy()
        self.x.sync()
        return wm

    def activate(self, window):
        """Asks the window manager to activate `window`, then gives it the focus. xdotool's
        --sync waits for the manager's word with no end, and a busy manager may not give it:
        the wait is bounded, and the focus is given directly after it either way."""
        try:
            subprocess.run(["xdotool", "windowactivate", "--sync", str(window.id)], env=self.env,
                           timeout=10, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            pass
        self.focus(window)

    def exists(self, window):
        try:
            window.get_attributes()
            return True
        except Exception:
            return False

    def close_button(self, window):
        """What a window manager sends when its close button is pressed: WM_DELETE_WINDOW."""
        from Xlib.protocol import event
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=self.x.intern_atom("WM_PROTOCOLS"),
                                      data=(32, [delete, self.X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.x.sync()

    def keys(self, *names, delay_ms=15):
        """Key presses (X key names) through xdotool, to the window that has the focus."""
        names = list(names)
        for start in range(0, len(names), 200):
            subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *names[start:start + 200]],
                           env=self.env, check=True)


def one_colour(data):
    """Whether the pixels of an XGetImage reply (32 bits each) are all the same."""
    return len(data) < 4 or data == data[:4] * (len(data) // 4)


def watch_from_map(display, pid, rows=24, timeout=20.0, settle=0.3):
    """Watches the window of process `pid` from its creation: its map, then the first picture on
    it that is not one colour, looking at `rows` whole rows of it spread over its height at each
    look (a look costs about a millisecond, a grab of the whole window several), then `settle`
    seconds more. The window's own structure events are asked for as soon as it is created, so
    its map and every change of its size come in the server's order. Gives the window, when it
    was mapped and when the picture came (time.perf_counter()), how many looks in between saw
    the window one colour (a black frame), its size at its map, and the sizes it was given after
    its map."""
    import Xlib.error
    X = display.X
    sizes, client, mapped, size_at_map, later = {}, None, None, None, []

    def take(event):
        nonlocal client, mapped, size_at_map
        if event.type == X.CreateNotify and event.parent == display.root:
            # A window gone before its events are asked for answers with an error: let it pass.
            event.window.change_attributes(event_mask=X.StructureNotifyMask, onerror=lambda *error: None)
            sizes[event.window.id] = (event.width, event.height)
        elif event.type == X.ConfigureNotify and event.window.id == event.event.id:
            size = (event.width, event.height)
            if client is not None and event.window.id == client.id and size != sizes.get(client.id):
                later.append(size)
            sizes[event.window.id] = size
        elif event.type == X.MapNotify and client is None and event.window.id == event.event.id:
            if display.pid_of(event.window) == pid:
                client, mapped = event.window, time.perf_counter()
                size_at_map = sizes.get(client.id) or display.size(client)

    def drain():
        display.x.sync()
        while display.x.pending_events():
            take(display.x.next_event())

    start = time.perf_counter()
    ended = os.pidfd_open(pid)
    try:
        while client is None:
            drain()
            if client is not None:
                break
            if time.perf_counter() - start > timeout:
                raise RuntimeError(f"the program's window was not mapped in {timeout} s")
            ready = select.select([display.x.fileno(), ended], [], [], 0.05)[0]
            if ended in ready:
                raise RuntimeError("the program ended before its window was mapped")
    finally:
        os.close(ended)
    blank, picture = 0, None
    while picture is None:
        width, height = display.size(client)
        try:
            lines = [client.get_image(0, min(height - 1, i * height // rows + height // (2 * rows)), width, 1,
                                      X.ZPixmap, 0xFFFFFFFF).data for i in range(rows)]
        except Xlib.error.BadMatch:
            continue  # the window was made smaller during the look: looked at again
        if not one_colour(b"".join(lines)):
            picture = time.perf_counter()
        else:
            blank += 1
            if picture is None and time.perf_counter() - mapped > timeout:
                raise RuntimeError(f"no picture in {timeout} s after the window was mapped")
    while time.perf_counter() - picture < settle:
        drain()
        time.sleep(0.01)
    drain()
    return {"window": client, "mapped": mapped, "picture": picture, "blank_looks": blank,
            "size_at_map": size_at_map, "sizes_after_map": later}


def recording_text(pid, path):
    """What the recording of process `pid` for `path` (--record) holds so far. While the run
    lasts, the recording is a file of its own in the folder of `path`, with no name (or a hidden
    one), put in place of `path` when the run ends: it is read here through the program's
    descriptor, and from `path` once the program has let it go."""
    folder = os.path.realpath(os.path.dirname(os.path.abspath(path)))
    hidden = "." + os.path.basename(path) + ".rec-"
    fds = f"/proc/{pid}/fd"
    try:
        names = os.listdir(fds)
    except OSError:
        names = []
    for fd in names:
        try:
            target = os.readlink(f"{fds}/{fd}")
        except OSError:
            continue
        if os.path.dirname(target) == folder and (target.endswith(" (deleted)")
                                                  or os.path.basename(target).startswith(hidden)):
            try:
                with open(f"{fds}/{fd}", errors="replace") as f:
                    return f.read()
            except OSError:
                break
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def wait_until(predicate, timeout=5.0, step=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def wait_for_screen(display, window, expected, timeout=5.0):
    """Polls screenshots until the window shows `expected`; gives (mismatches, checked)."""
    result = ([], 0)

    def matches():
        nonlocal result
        shot = display.shot(window)
        box = picture_box(shot, expected)
        result = mismatches(expected, shot, box) if box else (["the window shows no picture"], 0)
        return not result[0]

    wait_until(matches, timeout, 0.05)
    return result


def check_replayed(program, tmp, recording, shots):
    """Replays `recording` headless into tmp/ref-drive with a snapshot where each of `shots`
    (name, keys typed before it, the window's picture, the picture's box or None) was taken, and
    checks that every picture the window showed is the snapshot and that the score file in
    tmp/drive is the one the replay leaves."""
    lines = recording.read_text().splitlines()
    script, keys_before = [], 0
    pending = sorted(shots, key=lambda s: s[1])
    for line in [None] + lines:
        if line is not None:
            script.append(line)
            if line.startswith("key "):
                keys_before += 1
        while pending and pending[0][1] == keys_before:
            script.append(f"snapshot {pending.pop(0)[0]}")
    (tmp / "replay.txt").write_text("\n".join(script) + "\n")
    replay = subprocess.run([program, "--headless", "--script", str(tmp / "replay.txt"),
                             "--drive", str(tmp / "ref-drive"), "--snapshots", str(tmp)])
    check(replay.returncode == 0, f"the recording replays headless to its end, status {replay.returncode}")
    for name, _, shot, box in shots:
        path = tmp / f"{name}.png"
        if not path.exists():
            check(False, f"{name}: no snapshot")
            continue
        expected = Picture.from_png(path)
        bad, checked = mismatches(expected, shot, box or picture_box(shot, expected))
        check(not bad and checked > 10000, f"{name}: the window showed the headless snapshot "
              f"({checked} pixels compared" + (f", {len(bad)} differ, first {bad[:3]})" if bad else ")"))
    check((tmp / "drive/basic/ragy").read_bytes() == (tmp / "ref-drive/basic/ragy").read_bytes(),
          "the score file is as the headless run leaves it")
