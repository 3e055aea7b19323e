#!/usr/bin/python3
"""A gamepad on the page, in headless Chromium, with navigator.getGamepads scripted and the
gamepadconnected and gamepaddisconnected events fired by the test: the pads are read only
while one is connected, A ends the instructions and switches, the d-pad moves, the stick held
repeats its arrow, Back asks first and a second Back gives up, another press takes the
question back, and B answers N at the end. The canvas is compared with the native program's
snapshots on the keys the presses stand for. With no pad, the page listens for pads only for a
while after each sign of a player and never while hidden; once a pad has been connected, it
listens on later visits for as long as the page is shown.

usage: gamepad_test.py SITE_DIR NATIVE_RAGYINTA
"""
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import browser_test as web
from browser_test import check

# One scripted pad with the standard mapping; the test sets its buttons and axes, and counts
# the page's reads and its animation frames.
FAKE_PADS = """
(() => {
  const pad = {index: 0, id: 'test pad', connected: true, mapping: 'standard', timestamp: 0,
               buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
               axes: [0, 0, 0, 0]};
  let plugged = false;
  window.padReads = 0;
  window.animationFrames = 0;
  navigator.getGamepads = () => { window.padReads++; return [plugged ? pad : null, null, null, null]; };
  const frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => { window.animationFrames++; return frame(f); };
  const fire = (type) => {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', {value: pad});
    window.dispatchEvent(event);
  };
  window.padPlug = (on) => {
    plugged = on;
    pad.connected = on;
    fire(on ? 'gamepadconnected' : 'gamepaddisconnected');
  };
  window.padSet = (button, down) => {
    pad.buttons[button].pressed = down;
    pad.buttons[button].value = down ? 1 : 0;
  };
  window.padAxis = (axis, value) => { pad.axes[axis] = value; };
})();
"""

# The page's clock, which times the repeats, goes on only when the test moves it.
FROZEN_CLOCK = """
window.testNow = 1000;
performance.now = () => window.testNow;
"""

A, B, BACK, START, UP, DOWN, LEFT, RIGHT = 0, 1, 8, 9, 12, 13, 14, 15
BUTTON_OF = {'left': LEFT, 'right': RIGHT, 'up': UP, 'down': DOWN, 'space': A}


class PadPage(web.Page):
    def read_once(self):
        """Waits until the page has read the pads again, so what was set has been sent, then
        until the program has taken it in and waits again."""
        reads = self.driver.execute_script('return window.padReads')
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script(
            'return window.padReads > arguments[0] || window.ragyEnded !== undefined', reads))
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script('return window.ragyWaiting === true || window.ragyEnded !== undefined'))

    def press(self, *buttons):
        for button in buttons:
            self.driver.execute_script('padSet(arguments[0], true)', button)
            self.read_once()
            self.driver.execute_script('padSet(arguments[0], false)', button)
            self.read_once()

    def keys_of(self, names):
        self.press(*(BUTTON_OF[name] for name in names))

    def notice(self):
        return self.text('ragy-notice')


def board_play(site, profile):
    moves = ['right', 'right', 'down', 'space', 'left', 'down', 'down', 'space']
    native = web.native_snapshots(['snapshot instructions', 'key enter', 'snapshot board', 'key ' + ' '.join(moves),
                                   'snapshot switched', 'key ' + ' '.join(['right'] * 12), 'snapshot edge',
                                   'key space', 'snapshot edge-switched', 'key f10', 'snapshot again'])
    page = PadPage(site, profile, script=FAKE_PADS + FROZEN_CLOCK)
    try:
        page.same_as(native['instructions'], 'the instructions')
        reads, frames = page.driver.execute_script('return [window.padReads, window.animationFrames]')
        check(reads == 0 and frames == 0 and not page.driver.execute_script('return ragyReadingPads()'),
              'with no pad connected the page reads none and asks for no frame (%d reads, %d frames)'
              % (reads, frames))
        page.driver.execute_script('padPlug(true)')
        check(page.driver.execute_script('return ragyReadingPads()'), 'a pad connected: the page reads the pads')
        page.press(A)
        page.same_as(native['board'], 'A on the instructions: the first board')
        page.keys_of(moves)
        page.same_as(native['switched'], 'the d-pad moves and A switches')
        # Back asks first; another press takes the question back; Back twice gives up.
        page.press(BACK)
        check('Back again' in page.notice(), 'Back asks first: ' + page.notice())
        check(page.driver.execute_script(
            "return document.querySelector('#ragy-notice [lang=hu]').textContent.includes('Back')"),
            'in English and Hungarian')
        page.same_as(native['switched'], 'and changes nothing')
        # The stick held right for 1.5 s on the page's clock: its arrow, and then its repeats
        # after 0.4 s, ten a second, bring the cursor to the board's edge (column 13).
        page.driver.execute_script('padAxis(0, 1)')
        page.read_once()
        for _ in range(15):
            page.driver.execute_script('window.testNow += 100')
            page.read_once()
        check(page.notice() == '', 'the stick took the question back')
        page.driver.execute_script('padAxis(0, 0)')
        page.read_once()
        page.driver.execute_script('padAxis(0, 0.4)')  # inside the dead zone
        page.read_once()
        page.press(A)
        page.same_as(native['edge-switched'], 'the stick held repeats to the edge; in its dead zone it is at rest')
        status = page.text('ragy-status')
        check('switchings 3' in status, 'the pad\'s three switchings: ' + status)
        page.driver.execute_script('padAxis(0, 0)')
        page.press(BACK, BACK)
        page.same_as(native['again'], 'Back twice: the instructions again')
        check(page.notice() == '', 'the question has gone with its answer')
        page.driver.execute_script('padPlug(false)')
        check(not page.driver.execute_script('return ragyReadingPads()'),
              'the pad disconnected: the page reads the pads no more')
        page.settle()
        frames = page.driver.execute_script('return window.animationFrames')
        page.driver.execute_script('padPlug(true); padPlug(false)')
        page.settle()
        check(page.driver.execute_script('return window.animationFrames') <= frames + 1,
              'a pad that comes and goes at once leaves at most the one frame asked for')
    finally:
        page.close()


def answer_no(site, profile):
    """The end of a game: B at the new-game question is N."""
    lines = web.golden_lines('whole_game', 'table')
    page = PadPage(site, profile, midnight=True, script=FAKE_PADS)
    try:
        page.replay(lines)
        page.driver.execute_script('padPlug(true)')
        page.press(B)
        WebDriverWait(page.driver, 30).until(lambda d: d.find_element(By.ID, 'ragy-ended').is_displayed())
        check(page.driver.execute_script('return window.ragyEnded') == 0, 'B at the question is N: the end, status 0')
        check(not page.driver.execute_script('return ragyReadingPads()'), 'at the end the pads are read no more')
    finally:
        page.close()


# The while that the page listens for pads after a sign of the player, shortened; how many times
# the page has begun to listen.
SHORT_LOOK = """
window.ragyPadLook = 400;
window.padListens = 0;
const listenToo = window.addEventListener;
window.addEventListener = function(type, ...rest) {
  if (type === 'gamepadconnected') window.padListens++;
  return listenToo.call(this, type, ...rest);
};
"""


def listening(page):
    return page.driver.execute_script('return ragyListeningForPads()')


def wait_listening(page, on, what):
    try:
        WebDriverWait(page.driver, 10).until(lambda d: d.execute_script('return ragyListeningForPads()') == on)
    except Exception:
        pass
    check(listening(page) == on, what)


def quiet_without_pad(site, profile):
    """No pad: the page listens for one after its first picture, after a key, a press and its
    return to view, each time only for a while, and never while hidden; a pad connected once is
    listened for at once on the next visit, and for as long as the page is shown."""
    page = PadPage(site, profile, script=FAKE_PADS + SHORT_LOOK)
    try:
        check(page.driver.execute_script('return window.padListens') == 1,
              'the first picture shown: the page listens for pads')
        wait_listening(page, False, 'no pad for a while: the page no longer listens')
        page.keys('x')
        check(listening(page), 'a key: the page listens again')
        wait_listening(page, False, 'and no longer after a while')
        page.tap_picture(10, 10)
        check(listening(page), 'a press on the picture: the page listens again')
        wait_listening(page, False, 'no pad for a while again')
        page.driver.execute_script("""
          Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
          document.dispatchEvent(new Event('visibilitychange'));""")
        check(listening(page), 'the page shown again: it listens')
        page.driver.execute_script("""
          Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
          document.dispatchEvent(new Event('visibilitychange'));""")
        check(not listening(page), 'the page hidden: it no longer listens')
        page.driver.execute_script("""
          window.dispatchEvent(new Event('focus'));
          document.dispatchEvent(new KeyboardEvent('keydown', {code: 'KeyX', key: 'x', bubbles: true}));""")
        check(not listening(page), 'nor while hidden, whatever comes')
        page.driver.execute_script("""
          Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
          document.dispatchEvent(new Event('visibilitychange'));
          padPlug(true);""")
        time.sleep(0.8)
        check(listening(page) and page.driver.execute_script('return ragyReadingPads()'),
              'a pad connected: the page listens and reads the pads, past the while')
        page.driver.execute_script('padPlug(false)')
        page.open()
        time.sleep(0.8)
        check(listening(page), 'the next visit, a pad once connected here: the page listens, past the while')
        page.driver.execute_script("""
          Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
          document.dispatchEvent(new Event('visibilitychange'));""")
        check(not listening(page), 'and not while the page is hidden')
    finally:
        page.close()


def main():
    return web.run_cases([(test, ()) for test in (board_play, answer_no, quiet_without_pad)], 'ragy-web-pads-')


if __name__ == '__main__':
    sys.exit(main())
