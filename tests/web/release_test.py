#!/usr/bin/python3
"""The page as a release, in headless Chromium: updates, installing it as an app, a file:// page.

usage: release_test.py SITE_DIR NATIVE_RAGYINTA

A first visit says nothing of a new version, and registers the worker only once the game is ready. A returning player gets a new release: release A is served and visited, then release B (another
version, a changed file) replaces it; the second visit says that B is ready, and the third runs
B, while a game begun in another tab under A goes on; once A's pages have closed, only B is
kept. Every cache holds exactly its release's
files, B's too though the browser's HTTP cache still holds A's; a first visit fetches the page
once. Chromium finds the page installable; it describes itself, also to a browser without
scripts; opened as a file it says that it must be served. A program and a wasm of two builds
say that the site is being updated; a cache emptied under its worker is filled again by the next
visit online, and the one after it starts offline.
"""
import functools
import hashlib
import http.server
import json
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
    the page, a changed script, and its service worker made again as the build makes it."""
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
    with open(os.path.join(folder, 'page.js'), 'a', encoding='utf-8') as f:
        f.write('\n// release %s\n' % version)
    subprocess.run(['cmake', '-DSITE=' + folder, '-DTEMPLATE=' + os.path.join(SOURCE, 'site', 'sw.js.in'),
                    '-DVERSION=' + version, '-P', os.path.join(SOURCE, 'site_stamp.cmake')], check=True)


def digests(folder):
    """SHA-256 of each file of a release, by the name the service worker keeps it under."""
    names = {name: ('./' if name == 'index.html' else name) for name in os.listdir(folder) if name != 'sw.js'}
    return {names[name]: hashlib.sha256(open(os.path.join(folder, name), 'rb').read()).hexdigest() for name in names}


def holds(files, release):
    """Whether a cache's files are the page, its scripts and its program, each as the release has it."""
    return {'./', 'page.js', 'ragyinta.js', 'ragyinta.wasm'} <= set(files) and \
        all(release.get(name) == digest for name, digest in files.items())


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
      if (path === 'ragyinta-fetched-whole') continue;  // the cache's own mark of a whole release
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
        # The style sheet and the page's icon are in the page, its scripts in one file.
        fetched = {path.split('?')[0] for path in server.requests}
        check(fetched <= {'/', '/page.js', '/ragyinta.js', '/ragyinta.wasm', '/manifest.webmanifest',
                          '/icon-192.png', '/sw.js'},
              'a first visit fetches the page, its script, its program and what installing it needs: %s'
              % sorted(fetched))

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
        check(len(held) == 2 and all(holds(files, releases['B' if '-9.9.9-' in name else 'A'])
                                     for name, files in held.items()),
              'each cache holds its release\'s files exactly: %s' % sorted(held))

        # What an install cut short would leave: a cache without its last entry, never served.
        page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          caches.open('ragyinta-0.0.0-cut-short').then((cache) => cache.put('./', new Response('<p>cut short</p>',
            {headers: {'Content-Type': 'text/html'}}))).then(() => done(true));""")
        # A game begun in this tab goes on; a third visit, in another tab, runs B.
        page.keys('x')
        page.driver.execute_script('window.ragyBefore = true')
        playing = page.driver.current_window_handle
        page.driver.switch_to.new_window('tab')
        page.open()
        check(footer(page).startswith('ragyinta 9.9.9'), 'the third visit runs release B: ' + footer(page))
        script = page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          fetch('page.js').then((r) => r.text()).then(done);""")
        check('release 9.9.9' in script, 'the third visit has B\'s script')
        third = page.driver.current_window_handle
        page.driver.switch_to.window(playing)
        check(page.driver.execute_script('return window.ragyBefore === true') and footer(page) == first,
              'the game begun under release A goes on, not started again')

        # Once the pages of release A have closed, B's worker takes over and A's cache goes.
        page.driver.switch_to.new_window('tab')
        for handle in (playing, third):
            page.driver.switch_to.window(handle)
            page.driver.close()
        page.driver.switch_to.window(page.driver.window_handles[0])
        page.open()
        held = None
        for _ in range(100):
            held = page.driver.execute_async_script(CACHES)
            if len(held) == 1:
                break
            time.sleep(0.2)
        check(len(held) == 1 and holds(list(held.values())[0], releases['B']),
              'once the pages of release A have closed, only B\'s cache is left: %s' % sorted(held))
        check(footer(page).startswith('ragyinta 9.9.9'), 'the next visit runs release B: ' + footer(page))
    finally:
        if page:
            page.close()
        server.close()
        shutil.rmtree(work)


# The browser tells the page of its workers' states late, as it may: each 'statechange' reaches
# the page's listeners only once a worker controls the page, with the state it had when it was
# sent. window.statesHeld counts those not yet passed on.
LATE_STATES = """
(() => {
  const add = EventTarget.prototype.addEventListener;
  window.statesHeld = 0;
  ServiceWorker.prototype.addEventListener = function(type, listener, options) {
    if (type !== 'statechange') return add.call(this, type, listener, options);
    const worker = this;
    return add.call(this, type, (event) => {
      const state = worker.state;
      window.statesHeld++;
      const claimed = navigator.serviceWorker.controller ? Promise.resolve() : new Promise((resolve) =>
          navigator.serviceWorker.addEventListener('controllerchange', resolve, {once: true}));
      claimed.then(() => {
        Object.defineProperty(worker, 'state', {get: () => state, configurable: true});
        try {
          listener.call(worker, event);
        } finally {
          delete worker.state;
          window.statesHeld--;
        }
      });
    }, options);
  };
})();
"""


def first_visit_quiet(site, profile):
    """A first visit, where no older release runs, says nothing of a new version, however late
    the browser tells the page that the worker was installed."""
    for how, script in (('as the states come', None), ('told late', LATE_STATES)):
        page = web.Page(site, profile + '-' + how.split()[0], script=script)
        try:
            page.driver.execute_async_script("""
              const done = arguments[arguments.length - 1];
              navigator.serviceWorker.ready.then(() => done(true));""")
            WebDriverWait(page.driver, 30).until(lambda d: d.execute_script(
                'return navigator.serviceWorker.controller !== null && !window.statesHeld'))
            time.sleep(0.2)
            check(page.driver.execute_script("return document.getElementById('ragy-update').hidden"),
                  'a first visit (states %s) says nothing of a new version: %s' % (how, page.text('ragy-update')))
        finally:
            page.close()


# When the page registered its worker and when its program first waited for a key.
REGISTER_TIMES = """
(() => {
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function(...args) {
    window.registeredAt = performance.now();
    return register.apply(this, args);
  };
  document.addEventListener('ragy-waiting', () => {
    if (window.readyAt === undefined) window.readyAt = performance.now();
  });
})();
"""


def worker_after_ready(site, profile):
    """The worker is registered, and its install fetches the release, only once the game is ready
    for a key, on a first visit and on the next."""
    page = web.Page(site, profile, script=REGISTER_TIMES)
    try:
        for visit in ('a first visit', 'the next visit'):
            WebDriverWait(page.driver, 30).until(lambda d: d.execute_script('return window.registeredAt !== undefined'))
            ready, registered = page.driver.execute_script('return [window.readyAt, window.registeredAt]')
            check(ready is not None and registered >= ready,
                  '%s: the worker is registered once the game is ready (%s ms, ready at %s)'
                  % (visit, registered, ready))
            page.driver.execute_async_script("""
              const done = arguments[arguments.length - 1];
              navigator.serviceWorker.ready.then(() => done(true));""")
            page.open()
    finally:
        page.close()


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    return '%dx%d' % (int.from_bytes(head[16:20], 'big'), int.from_bytes(head[20:24], 'big'))


def installable(site, profile):
    """Chromium finds nothing that keeps it from installing the page as an app: the manifest's
    icons are there, of the sizes it names. The page has its own icon; it describes itself, also
    without scripts."""
    page = web.Page(site, profile)
    try:
        page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          navigator.serviceWorker.ready.then(() => done(true));""")
        errors = None
        for _ in range(50):
            errors = page.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})['installabilityErrors']
            if not errors:
                break
            time.sleep(0.2)
        check(errors == [], 'Chromium may install the page as an app: %s' % errors)
        with open(os.path.join(web.SITE, 'manifest.webmanifest'), encoding='utf-8') as f:
            icons = json.load(f)['icons']
        sizes = [(icon['sizes'], icon.get('purpose', 'any'), png_size(os.path.join(web.SITE, icon['src'])))
                 for icon in icons]
        check(all(named == drawn for named, _, drawn in sizes) and ('192x192', 'any') in [s[:2] for s in sizes] and
              ('512x512', 'any') in [s[:2] for s in sizes] and 'maskable' in [s[1] for s in sizes],
              'the manifest names icons of 192 and 512 pixels and a maskable one, as drawn: %s' % sizes)
        # The page's own icon is in the page, a PNG that the browser reads.
        icon = page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1], image = new Image();
          image.onload = () => done([image.naturalWidth, image.naturalHeight]);
          image.onerror = () => done(null);
          image.src = document.querySelector('link[rel=icon]').href;""")
        check(icon == [128, 128], 'the page\'s icon is a picture of 128 pixels: %s' % icon)
        description = page.driver.execute_script(
            "return document.querySelector('meta[name=description]').getAttribute('content')")
        check(len(description) > 40, 'the page describes itself: ' + description)
        with open(os.path.join(web.SITE, 'index.html'), encoding='utf-8') as f:
            source = f.read()
        quiet = source[source.index('<noscript>'):source.index('</noscript>')]
        check('JavaScript' in quiet and 'lang="hu"' in quiet, 'without scripts the page says what it needs: ' + quiet)
    finally:
        page.close()


def opened_as_file(site, profile):
    """A page opened as a file says that it must be served."""
    page = web.Page(site, profile)
    try:
        page.driver.get('file://' + os.path.abspath(os.path.join(web.SITE, 'index.html')))
        WebDriverWait(page.driver, 30).until(lambda d: 'served' in d.find_element('id', 'ragy-notice').text)
        told = page.text('ragy-notice')
        check('must be served' in told and 'webkiszolgálónak' in told and 'browser' not in told,
              'opened as a file, the page says it must be served: ' + told)
    finally:
        page.close()


def mixed_release(site, profile):
    """A server whose program's script and wasm are of two builds, as while a release is put up:
    the page says the site is being updated, not that the browser cannot run the game."""
    work = tempfile.mkdtemp(prefix='ragy-web-mixed-')
    folder = os.path.join(work, 'site')
    shutil.copytree(web.SITE, folder)
    server = None
    page = None
    try:
        for name in ('ragyinta', 'ragyinta-asyncify'):
            os.rename(os.path.join(folder, name + '.wasm'), os.path.join(folder, name + '.other'))
        os.rename(os.path.join(folder, 'ragyinta.other'), os.path.join(folder, 'ragyinta-asyncify.wasm'))
        os.rename(os.path.join(folder, 'ragyinta-asyncify.other'), os.path.join(folder, 'ragyinta.wasm'))
        server = Server(folder)
        for how, script in (('JSPI', None), ('the fallback', web.NO_JSPI)):
            page = web.Page(server, profile, started=False, script=script)
            WebDriverWait(page.driver, 30).until(lambda d: d.find_element('id', 'ragy-notice').text != '')
            told = page.text('ragy-notice')
            check('being updated' in told and 'frissítés' in told and 'browser' not in told,
                  'the program and a wasm of another build (%s): the page says the site is being updated: %s'
                  % (how, told))
            page.close()
            page = None
    finally:
        if page:
            page.close()
        if server:
            server.close()
        shutil.rmtree(work)


def refilled_cache(site, profile):
    """The worker's cache emptied while the worker stays (the browser's storage cleared or
    evicted): the next visit with the server there fills it again, and the one after that starts
    without the server."""
    work = tempfile.mkdtemp(prefix='ragy-web-refill-')
    folder = os.path.join(work, 'site')
    shutil.copytree(web.SITE, folder)
    server = Server(folder)
    page = None
    try:
        page = web.Page(server, profile)
        page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          navigator.serviceWorker.ready.then(() => done(true));""")
        page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          caches.keys().then((names) => Promise.all(names.map((name) => caches.delete(name)))).then(() => done(true));""")
        check(page.driver.execute_async_script(CACHES) == {}, 'the cache is emptied')
        page.open()
        release = digests(folder)
        held = {}
        for _ in range(100):
            held = page.driver.execute_async_script(CACHES)
            if len(held) == 1 and holds(list(held.values())[0], release):
                break
            time.sleep(0.2)
        check(len(held) == 1 and holds(list(held.values())[0], release),
              'the next visit online fills the cache again: %s' % {k: sorted(v) for k, v in held.items()})
        server.close()
        server = None
        page.open()
        check(page.driver.execute_script('return window.ragyFrames >= 1'), 'and the page then starts offline')
    finally:
        if page:
            page.close()
        if server:
            server.close()
        shutil.rmtree(work)


def main():
    return web.run_cases([(test, ()) for test in (updates, first_visit_quiet, worker_after_ready, installable, opened_as_file,
                                                  mixed_release, refilled_cache)])


if __name__ == '__main__':
    sys.exit(main())
