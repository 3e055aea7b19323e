#!/usr/bin/python3
"""The page with a real screen reader: Orca and Chromium on a display of their own (Xvfb), in a
D-Bus session of their own with its accessibility bus, and keys typed by xdotool as a player
would. What Orca says is read from its debug log ("SPEECH OUTPUT" lines, written whether or not
a voice speaks them), so no sound is needed. Orca writes that log in blocks, whole only once it
has ended: the keys are typed at a player's pace, and what was said after each is read from the
log at the end, where Orca's own lines mark each key.

usage: orca_test.py SITE_DIR

Orca is left in its browse mode at the start, as a player's Orca is when a page opens: the game
must take it into focus mode by itself, or the arrows read the page instead of moving the cursor.
"""
import ctypes
import functools
import http.server
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SITE = os.path.abspath(sys.argv[1])
failures = []
PR_SET_PDEATHSIG = 1


def ends_with_the_test():
    """In a child before it runs: it gets SIGTERM when the test ends, killed or not."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what, flush=True)
    if not ok:
        failures.append(what)


class Run:
    """The display, the session's buses, the site, Orca and Chromium, each ended by its own id."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix='ragy-orca-')
        self.children = []
        self.log = os.path.join(self.work, 'orca.log')
        env = dict(os.environ)
        for name in ('AT_SPI_BUS_ADDRESS', 'WAYLAND_DISPLAY'):
            env.pop(name, None)
        # What the session writes stays in the test's folder, the player's settings too.
        env.update(XDG_CONFIG_HOME=os.path.join(self.work, 'config'), XDG_CACHE_HOME=os.path.join(self.work, 'cache'),
                   XDG_RUNTIME_DIR=os.path.join(self.work, 'run'))
        os.makedirs(env['XDG_RUNTIME_DIR'], mode=0o700)
        self.env = env
        # A display of its own: Xvfb picks a free number and writes it on the pipe.
        read, write = os.pipe()
        self.start(['Xvfb', '-displayfd', str(write), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                   pass_fds=(write,))
        os.close(write)
        number = b''
        while not number.endswith(b'\n'):
            got = os.read(read, 16)
            if not got:
                raise RuntimeError('Xvfb did not start')
            number += got
        os.close(read)
        env['DISPLAY'] = ':' + number.decode().strip()
        self.start(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'])
        handler = functools.partial(type('Quiet', (http.server.SimpleHTTPRequestHandler,),
                                         {'log_message': lambda *a: None}), directory=SITE)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        time.sleep(1)
        self.orca = subprocess.Popen(['orca', '-u', os.path.join(self.work, 'orca-prefs'),
                                      '--debug-file', self.log], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=ends_with_the_test)
        self.children.append(self.orca)
        time.sleep(5)
        if self.orca.poll() is not None:
            raise RuntimeError('Orca ended at its start, with status %d' % self.orca.returncode)
        self.start(['/usr/bin/chromium', '--no-sandbox', '--no-first-run', '--no-default-browser-check',
                    '--user-data-dir=' + os.path.join(self.work, 'chromium'), '--force-renderer-accessibility',
                    '--disable-gpu', '--window-size=1200,1000', '--disable-background-networking',
                    '--disable-component-update', '--no-pings',
                    'http://127.0.0.1:%d/' % self.server.server_address[1]])
        window = self.wait_for(lambda: subprocess.run(['xdotool', 'search', '--onlyvisible', '--class', 'chromium'],
                                                      env=env, capture_output=True, text=True).stdout.split(),
                               'the browser\'s window')
        subprocess.run(['xdotool', 'windowfocus', '--sync', window[0]], env=env, check=False)
        # The page loads, starts the program and says its first screen.
        time.sleep(10)

    def start(self, command, **options):
        self.children.append(subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL, preexec_fn=ends_with_the_test,
                                              **options))

    def key(self, name):
        subprocess.run(['xdotool', 'key', name], env=self.env, check=True)
        time.sleep(2)

    def said(self):
        """Orca's log, once it has ended: what it said after each key, in the order typed."""
        self.orca.send_signal(signal.SIGTERM)
        try:
            self.orca.wait(20)
        except subprocess.TimeoutExpired:
            self.orca.kill()
        with open(self.log, encoding='utf-8', errors='replace') as f:
            text = f.read()
        after = []
        for part in re.split(r"PROCESS ATSPI_KEY_PRESSED_EVENT: '([^']*)'[^\n]*vvvvv", text)[1:]:
            if part and not part.startswith('\n') and len(after) % 2 == 0:
                after.append(part)  # the key's name
            else:
                after.append(' | '.join(re.findall(r"SPEECH OUTPUT: '(.*?)'", part)))
        return list(zip(after[::2], after[1::2]))

    def wait_for(self, test, what, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            got = test()
            if got:
                return got
            time.sleep(0.2)
        raise RuntimeError('waited in vain for ' + what)

    def close(self):
        for child in reversed(self.children):
            child.send_signal(signal.SIGTERM)
        for child in self.children:
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()
        if hasattr(self, 'server'):
            self.server.shutdown()
        # A failed run's folder is kept for its logs.
        if hasattr(self, 'work') and not failures:
            shutil.rmtree(self.work, ignore_errors=True)
        elif hasattr(self, 'work'):
            print('     its logs are kept in ' + self.work)


def main():
    # Orca runs once for a user: another one's (a player's, another test's) is left alone, and
    # --replace, which ends every Orca of the user, is not used.
    if subprocess.run(['pgrep', '-u', str(os.getuid()), '-x', 'orca'], stdout=subprocess.DEVNULL).returncode == 0:
        print('skipped: an Orca of this user runs already, and Orca runs once for a user')
        return 77
    # The session's bus is the test's own (dbus-run-session ends it, and what it started, after).
    if os.environ.get('RAGY_ORCA_SESSION') != SITE:
        os.environ['RAGY_ORCA_SESSION'] = SITE
        os.execvp('dbus-run-session', ['dbus-run-session', '--', sys.executable] + sys.argv)
    # A test stopped by a signal still ends what it started.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, lambda *_: sys.exit(1))
    run = Run.__new__(Run)
    run.children = []
    try:
        run.__init__()
        keys = ['Tab', 'Return', 'Right', 'Left', 'Left', 'space']
        for key in keys:
            run.key(key)
        said = run.said()
        check([k for k, _ in said] == keys, 'Orca heard the keys typed: %s' % [k for k, _ in said])
        said = [words for _, words in said] + [''] * len(keys)
        check('ragyinta, the game' in said[0] and 'Focus mode' in said[0],
              'Tab to the game on the instructions: Orca names it and goes into its focus mode by itself (%s)' %
              said[0])
        check('Board 1:' in said[1] and 'Browse mode' not in said[1],
              'Enter, the first board: Orca says it, still in focus mode (%s)' % said[1])
        check('row 1, column 2' in said[2], 'Right moves the game\'s cursor, not Orca\'s: %s' % said[2])
        check('The left edge' in said[4], 'Left against the edge says the edge: %s' % said[4])
        check('Switched row 1, column 1. Lit 4,' in said[5], 'Space switches, and the switching is said: %s' % said[5])
    except (RuntimeError, subprocess.CalledProcessError, OSError) as e:
        check(False, 'Orca and Chromium ran: %s' % e)
    finally:
        run.close()
    if failures:
        print('%d checks failed' % len(failures))
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
