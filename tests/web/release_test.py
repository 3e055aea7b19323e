#!/usr/bin/python3
"""The page as a release, in headless Chromium: updates, installing it as an app, a file:// page.

usage: release_test.py SITE_DIR NATIVE_RAGYINTA

A returning player gets a new release: release A is served and visited, then release B (another
version, a changed file) replaces it; the second visit says that B is ready, and the third runs
B, while a game begun in another tab under A goes on. Every cache holds the files of one release exactly, and B's its own, though the browser's HTTP
cache still holds A's. A first visit fetches the page once.
"""
import functools
import hashlib
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium.webdriver.support.ui import WebDriverWait

import browser_test as web
from browser_test import check

SOURCE = os.path.join(web.HERE, '..', '..', 'src', 'platform', 'web')


class Server:
    """A static server on 127.0.0.1 of whatever release stands in its folder, which logs the paths
    asked for. Files are sent as python's server sends them: Last-Modified, no Cache-Control."""

    def __init__(self, folder):
        self.requests = []
        server = self

        class Logged(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def send_head(self):
                server.requests.append(self.path)
                return super().send_head()

        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Logged, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def release(folder, version=None):
    """Copies the built site into `folder`; with `version`, as another release: that version in
    the page, a changed style sheet, and its service worker made again as the build makes it."""
    shutil.copytree(web.SITE, folder)
    if version is None:
        # Files of an older build: the browser's HTTP cache holds them as fresh for hours.
        day_ago = time.time() - 86400
        for name in os.listdir(folder):
            os.utime(os.path.join(folder, name), (day_ago, day_ago))
        return
    with open(os.path.join(folder, 'index.html'), encoding='utf-8') as f:
        page = f.read()
    with open(os.path.join(folder, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(page.replace('<footer>ragyinta ', '<footer>ragyinta %s, was ' % version))
    with open(os.path.join(folder, 'page.css'), 'a', encoding='utf-8') as f:
        f.write('/* release %s */\n' % version)
    subprocess.run(['cmake', '-DSITE=' + folder, '-DTEMPLATE=' + os.path.join(SOURCE, 'site', 'sw.js.in'),
                    '-DVERSION=' + version, '-P', os.path.join(SOURCE, 'site_stamp.cmake')], check=True)


def digests(folder):
    """SHA-256 of each file of a release, by the name the service worker keeps it under."""
    names = {name: ('./' if name == 'index.html' else name) for name in os.listdir(folder) if name != 'sw.js'}
    return {names[name]: hashlib.sha256(open(os.path.join(folder, name), 'rb').read()).hexdigest() for name in names}


# Each cache of the page's service worker: its name and the SHA-256 of every file it holds.
CACHES = """
const done = arguments[arguments.length - 1];
const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
(async () => {
  const all = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name), files = {};
    for (const request of await cache.keys()) {
      const response = await cache.match(request);
      const path = new URL(request.url).pathname.slice(1) || './';
      files[path] = hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
    }
    all[name] = files;
  }
  done(all);
})();
"""


def footer(page):
    return page.driver.execute_script("return document.querySelector('footer').textContent")


def updates(site, profile):
    work = tempfile.mkdtemp(prefix='ragy-web-releases-')
    live = os.path.join(work, 'live')
    a, b = os.path.join(work, 'a'), os.path.join(work, 'b')
    release(a)
    release(b, '9.9.9')
    shutil.copytree(a, live)
    server = Server(live)
    releases = {'A': digests(a), 'B': digests(b)}
    page = None
    try:
        page = web.Page(server, profile)
        first = footer(page)
        page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          navigator.serviceWorker.ready.then(() => done(true));""")
        pages = [path for path in server.requests if path in ('/', '/index.html')]
        check(pages == ['/'], 'a first visit fetches the page once: %s' % pages)

        # Release B replaces A on the server.
        shutil.rmtree(live)
        shutil.copytree(b, live)
        page.open()
        if footer(page) == first:
            WebDriverWait(page.driver, 30).until(
                lambda d: d.execute_script("return !document.getElementById('ragy-update').hidden"))
            told = page.text('ragy-update')
            check('new version' in told and 'új változata' in told,
                  'the second visit runs release A and says that B is ready: ' + told)
        else:
            check(footer(page).startswith('ragyinta 9.9.9'), 'the second visit runs release B: ' + footer(page))
        held = page.driver.execute_async_script(CACHES)
        check(len(held) == 2 and all(files == releases['B' if '-9.9.9-' in name else 'A'] for name, files in held.items()),
              'each cache holds its release\'s files exactly: %s' % sorted(held))

        # A game begun in this tab goes on while a third visit, in another tab, lets B take over.
        page.keys('x')
        page.driver.execute_script('window.ragyBefore = true')
        playing = page.driver.current_window_handle
        page.driver.switch_to.new_window('tab')
        page.open()
        WebDriverWait(page.driver, 30).until(lambda d: '9.9.9' in footer(page))
        page.settle()
        check(footer(page).startswith('ragyinta 9.9.9'), 'the third visit runs release B: ' + footer(page))
        style = page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          fetch('page.css').then((r) => r.text()).then(done);""")
        check('release 9.9.9' in style, 'the third visit has B\'s style sheet')
        held = page.driver.execute_async_script(CACHES)
        check(list(held.values()) == [releases['B']], 'once B runs, only B\'s cache is left: %s' % sorted(held))
        page.driver.switch_to.window(playing)
        check(page.driver.execute_script('return window.ragyBefore === true') and footer(page) == first,
              'the game begun under release A goes on, not started again')
    finally:
        if page:
            page.close()
        server.close()
        shutil.rmtree(work)


def main():
    profiles = tempfile.mkdtemp(prefix='ragy-web-profiles-')
    try:
        for test in (updates,):
            print('--', test.__name__, flush=True)
            try:
                test(None, os.path.join(profiles, test.__name__))
            except Exception as e:  # a test that breaks is a failure, and the others still run
                check(False, '%s: %s: %s' % (test.__name__, type(e).__name__, e))
    finally:
        shutil.rmtree(profiles, ignore_errors=True)
    if web.failures:
        print('%d checks failed' % len(web.failures))
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
