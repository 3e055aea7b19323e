#!/usr/bin/python3
"""The page for every player, in headless Chromium: the keyboard's route through the page, the
focus on the picture, the layout at the common desktop sizes, the words of the first look and of
blocked storage, the full-screen button, and axe-core's audit.

usage: access_test.py SITE_DIR NATIVE_RAGYINTA AXE_JS

Keys are real key events of the browser (CDP Input.dispatchKeyEvent), not script events.
While working on it: ONLY=NAME runs one test of main()'s list, RAGY_TRACE=1 prints the blind
game's every key and what it heard.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test  # noqa: E402 (shares the site, the page and the native snapshots)
from browser_test import Page, check, native_snapshots  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from board_layout import COLUMNS, ROWS, LAMPS  # noqa: E402

from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

AXE = open(sys.argv[3], encoding='utf-8').read()

# Key events as the browser's own input brings them.
KEYS = {'Tab': ('Tab', 9, ''), 'Enter': ('Enter', 13, '\r'), 'Space': (' ', 32, ' '),
        'ArrowLeft': ('ArrowLeft', 37, ''), 'ArrowUp': ('ArrowUp', 38, ''), 'ArrowRight': ('ArrowRight', 39, ''),
        'ArrowDown': ('ArrowDown', 40, ''), 'F10': ('F10', 121, ''), 'F12': ('F12', 123, '')}


def press(page, code, shift=False):
    """One press of a key through the browser's input, its key down (with its text) and up."""
    if code in KEYS:
        key, vk, text = KEYS[code]
    else:  # a letter
        key, vk, text = code, ord(code.upper()), code
        code = 'Key' + code.upper()
    event = {'key': key, 'code': code, 'windowsVirtualKeyCode': vk, 'modifiers': 8 if shift else 0}
    down = dict(event, type='keyDown', text=text) if text else dict(event, type='rawKeyDown')
    page.driver.execute_cdp_cmd('Input.dispatchKeyEvent', down)
    page.driver.execute_cdp_cmd('Input.dispatchKeyEvent', dict(event, type='keyUp'))


def played(page, code):
    """A key that the game takes: pressed, then waited for until the program waits again."""
    page.acted(lambda: press(page, code))


def focused(page):
    return page.driver.execute_script('const a = document.activeElement; return a.id || a.tagName')


def tabs(page, count, shift=False):
    """Presses Tab (or Shift+Tab) `count` times; where the focus was after each."""
    route = []
    for _ in range(count):
        press(page, 'Tab', shift)
        route.append(focused(page))
    return route


def audit(page, what):
    """axe-core's audit of the page as it stands: no violation at all, with the targets' size for a
    finger (WCAG 2.2's, which axe leaves out by default) among its rules."""
    if not page.driver.execute_script('return typeof axe !== "undefined"'):
        page.driver.execute_script(AXE)
    found = page.driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      axe.run(document, {rules: {'target-size': {enabled: true}}}).then((r) => done(r.violations.map(
          (v) => v.id + ' (' + v.nodes.map((n) => n.target.join(' ')).join(', ') + ')')),
        (e) => done(['axe failed: ' + e]));""")
    check(not found, 'axe-core finds no violation on %s: %s' % (what, '; '.join(found)))


def keyboard_route(site, profile):
    """Tab and Shift+Tab move the focus through every control and out of the page and back, on
    the instructions as on a board, and never reach the game as a key."""
    native = native_snapshots(['snapshot instructions', 'key enter', 'snapshot board'])
    page = Page(site, profile)
    try:
        controls = page.driver.execute_script("""
          return Array.from(document.querySelectorAll('button, input, canvas[tabindex], [tabindex="0"]'))
              .filter((e) => e.offsetParent !== null && !e.disabled).map((e) => e.id);""")
        forward = tabs(page, len(controls) + 1)
        check(forward[:len(controls)] == controls and forward[-1] in ('BODY', 'ragy-view'),
              'Tab reaches every control in order, then leaves the page: %s' % forward)
        if forward[-1] == 'BODY':
            press(page, 'Tab')
        check(focused(page) == 'ragy-view', 'the next Tab comes back to the game: ' + focused(page))
        # Out of the page and in again at its other end (the browser may or may not stop on the
        # page itself between).
        backward = [at for at in tabs(page, len(controls) + 1, shift=True) if at != 'BODY']
        check(backward[:len(controls)] == controls[::-1],
              'Shift+Tab goes the same way back, round to the game: %s' % backward)
        page.same_as(native['instructions'], 'Tab and Shift+Tab are no key for the game: the instructions stay')
        # The focus on the picture can be seen when it came by the keyboard.
        page.driver.execute_script('document.body.focus()')
        while focused(page) != 'ragy-view':
            press(page, 'Tab')
        outline = page.driver.execute_script("""
          const v = document.getElementById('ragy-view'), s = getComputedStyle(v);
          return [v.matches(':focus-visible'), s.outlineStyle, parseFloat(s.outlineWidth)];""")
        check(outline[0] and outline[1] != 'none' and outline[2] >= 2,
              'the picture\'s keyboard focus is drawn: %s' % outline)
        tree = page.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        view = [n for n in tree if n.get('role', {}).get('value') == 'grid']
        check(len(view) == 1 and 'ragyinta' in view[0].get('name', {}).get('value', ''),
              'the picture is the game\'s grid, named for the game: %s' %
              [(n.get('role'), n.get('name')) for n in view])
        board_size = 'The board: %d rows of %d lamps' % (ROWS, COLUMNS)
        check(board_size in view[0].get('description', {}).get('value', ''),
              'the game\'s grid is described with the board\'s size: %s' % view[0].get('description'))
        check(page.driver.find_element('id', 'ragy-start').is_displayed() and
              'Press a key' in page.text('ragy-start') and 'billentyűt' in page.text('ragy-start'),
              'the first look says in English and Hungarian how to start: ' + page.text('ragy-start'))
        audit(page, 'the instructions')
        # On a phone too (Lighthouse's: 412x823 CSS pixels), where the buttons go on two lines.
        page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': 412, 'height': 823, 'deviceScaleFactor': 1.75, 'mobile': True})
        audit(page, 'the instructions on a phone')
        page.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        played(page, 'Enter')
        page.same_as(native['board'], 'a key after the Tabs starts the first board')
        check(not page.driver.find_element('id', 'ragy-start').is_displayed(),
              'once the game has started, the words of the first look are gone')
        # On a board too: away from the picture and back, and the arrows still play.
        route = [at for at in tabs(page, len(controls) + 1) if at != 'BODY']
        check(route[:len(controls)] == controls[1:] + ['ragy-view'],
              'on a board the focus leaves the page too, and comes back to the game: %s' % route)
        page.same_as(native['board'], 'the Tabs on a board are no key for the game')
        audit(page, 'a board')
    finally:
        page.close()


# The common desktop sizes: the picture, the status line and the notice line fit in the view.
DESKTOPS = [(1280, 720), (1366, 768), (1920, 1080)]


def layout(site, profile):
    page = Page(site, profile)
    try:
        page.driver.execute_script("Module.ragyNotice('press Kilép:F12 again to quit', true)")
        for width, height in DESKTOPS:
            page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                        {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
            boxes = page.driver.execute_script("""
              const box = (id) => { const b = document.getElementById(id).getBoundingClientRect();
                                    return [b.left, b.top, b.right, b.bottom]; };
              return [innerWidth, innerHeight, box('ragy-view'), box('ragy-status'), box('ragy-notice')];""")
            view_width, view_height, picture, status, notice = boxes
            inside = all(b[0] >= 0 and b[1] >= 0 and b[2] <= view_width and b[3] <= view_height
                         for b in (picture, status, notice))
            ratio = (picture[2] - picture[0]) / (picture[3] - picture[1])
            check(inside and abs(ratio - 4 / 3) < 0.01 and notice[3] - notice[1] >= 16,
                  'at %dx%d the picture (%s), the status line and the notice line fit in the view, at 4:3' %
                  (width, height, [round(v) for v in picture]))
    finally:
        page.close()


# The browser refuses site data for the page, as when a player has blocked it in its settings.
def blocked_storage(site, profile):
    os.makedirs(os.path.join(profile, 'Default'))
    with open(os.path.join(profile, 'Default', 'Preferences'), 'w') as f:
        json.dump({'profile': {'default_content_setting_values': {'cookies': 2}}}, f)
    native = native_snapshots(['snapshot instructions'])
    page = Page(site, profile)
    try:
        page.same_as(native['instructions'], 'with storage blocked, the instructions')
        notice = page.text('ragy-notice')
        hungarian = page.driver.execute_script(
            "const s = document.querySelector('#ragy-notice [lang=hu]'); return s ? s.textContent : ''")
        check('lasts only while this page is open' in notice and 'Error' not in notice and
              'csak addig marad meg' in hungarian,
              'blocked storage is told in plain words, in English and Hungarian: ' + notice)
    finally:
        page.close()


def fullscreen(site, profile):
    page = Page(site, profile)
    try:
        button = page.driver.find_element('id', 'ragy-fullscreen')
        check(button.is_displayed(), 'where the browser has full screen, the page offers it')
        button.click()
        WebDriverWait(page.driver, 10).until(lambda d: d.execute_script('return document.fullscreenElement !== null'))
        # The button is named anew once the browser has said that the page is in full screen.
        WebDriverWait(page.driver, 10).until(lambda d: 'Leave' in button.text)
        check(focused(page) == 'ragy-view', 'the game has the keys again: ' + focused(page))
        button.click()
        WebDriverWait(page.driver, 10).until(lambda d: d.execute_script('return document.fullscreenElement === null'))
    finally:
        page.close()
    page = Page(site, profile + '-none', script="""
      for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled'])
        Object.defineProperty(Document.prototype, name, {get: () => false});""")
    try:
        check(not page.driver.find_element('id', 'ragy-fullscreen').is_displayed(),
              'where the browser has no full screen, there is no button for it')
    finally:
        page.close()


def block(column, row):
    """The lamps, as bits of row-major indices, that a switching at (column, row) changes."""
    bits = 0
    for r in range(row - 1, row + 2):
        for c in range(column - 1, column + 2):
            if 1 <= c <= COLUMNS and 1 <= r <= ROWS:
                bits |= 1 << ((r - 1) * COLUMNS + c - 1)
    return bits


def switching_inverse():
    """Over GF(2), the switchings that change each lamp alone: on 13 x 7 every set of lamps
    can be changed by exactly one set of switchings."""
    n = COLUMNS * ROWS
    rows = [[block(i % COLUMNS + 1, i // COLUMNS + 1), 1 << i] for i in range(n)]
    for col in range(n):
        pivot = next(r for r in range(col, n) if rows[r][0] >> col & 1)
        rows[col], rows[pivot] = rows[pivot], rows[col]
        for r in range(n):
            if r != col and rows[r][0] >> col & 1:
                rows[r] = [rows[r][0] ^ rows[col][0], rows[r][1] ^ rows[col][1]]
    return [row[1] for row in rows]  # row i: the switchings whose effects sum to lamp i alone


def plan_for(inverse, lamps, spare):
    """A short set of switchings after which at most `spare` lamps are dark."""
    def switchings(dark):
        bits = 0
        for i in range(COLUMNS * ROWS):
            if dark >> i & 1:
                bits ^= inverse[i]
        return bits
    dark = ~lamps & ((1 << COLUMNS * ROWS) - 1)
    plan = switchings(dark)
    for _ in range(spare):
        best = min((plan ^ inverse[i] for i in range(COLUMNS * ROWS)), key=lambda p: bin(p).count('1'))
        if bin(best).count('1') >= bin(plan).count('1'):
            break
        plan = best
    return [i for i in range(COLUMNS * ROWS) if plan >> i & 1]


class Listener:
    """What a screen reader gets of the page: the accessibility tree, read whole at every look."""

    def __init__(self, page):
        self.page = page

    def look(self):
        nodes = self.page.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        by_id = {n['nodeId']: n for n in nodes}
        role = lambda n: n.get('role', {}).get('value', '')  # noqa: E731
        name = lambda n: n.get('name', {}).get('value', '')  # noqa: E731
        seen = {'lines': [], 'lamps': None, 'cursor': None, 'said': '', 'ended': False, 'active': None,
                'grid_in_game': False}

        def texts(node):
            out = []
            for child in node.get('childIds', []):
                c = by_id.get(child)
                if not c:
                    continue
                if role(c) == 'StaticText' and not c.get('ignored'):
                    out.append(name(c))
                else:
                    out += texts(c)
            return out

        def walk(node):
            if not node.get('ignored'):
                if role(node) == 'grid':
                    # The game's widget, and the lamp it names as its current one.
                    seen['grid_in_game'] = name(node).startswith('ragyinta')
                    for p in node.get('properties', []):
                        if p['name'] == 'activedescendant':
                            ref = p['value'].get('relatedNodes', [{}])[0].get('idref', '')
                            if ref.startswith('ragy-lamp-'):
                                r, c = ref[len('ragy-lamp-'):].split('-')
                                seen['active'] = (int(c), int(r))
                    read_grid(node)
                    return
                if role(node) == 'region' and name(node).startswith('The screen in words'):
                    for child in node.get('childIds', []):
                        c = by_id[child]
                        if role(c) != 'heading':
                            seen['lines'] += [p for p in texts(c)]
                    return
                if role(node) == 'log':
                    # The newest announcement, whole (its English and Hungarian words).
                    entries = [' '.join(texts(by_id[i])) for i in node.get('childIds', []) if i in by_id]
                    seen['said'] = entries[-1] if entries else ''
                    return
                if name(node).startswith('The game has ended'):
                    seen['ended'] = True
            for child in node.get('childIds', []):
                if child in by_id:
                    walk(by_id[child])

        def read_grid(node):
            lamps, cursor = 0, None
            rows = [by_id[i] for i in node.get('childIds', []) if role(by_id[i]) == 'row']
            for r, row in enumerate(rows):
                cells = [by_id[i] for i in row.get('childIds', []) if role(by_id[i]) == 'gridcell']
                for c, cell in enumerate(cells):
                    if name(cell).startswith('lit'):
                        lamps |= 1 << (r * COLUMNS + c)
                    if any(p['name'] == 'selected' and p['value'].get('value') for p in cell.get('properties', [])):
                        cursor = (c + 1, r + 1)
            if len(rows) == ROWS:
                seen['lamps'], seen['cursor'] = lamps, cursor

        root = next(n for n in nodes if role(n) == 'RootWebArea')
        walk(root)
        ended_text = self.page.driver.execute_script(
            "return document.getElementById('ragy-ended').hidden ? '' : 'shown'")
        seen['ended'] = seen['ended'] and ended_text == 'shown'
        return seen


def blind_game(site, profile):
    """A whole game by keys alone, every key decided from what a screen reader gets: the text of
    the screen, the grid of lamps with its current cell, and the announcements. The clock stands
    at midnight, so the handicap's lamps, and with them the whole game, are the same every time."""
    page = Page(site, profile, midnight=True)
    listener = Listener(page)
    inverse = switching_inverse()
    name = 'Vak Éva'
    audited = set()
    keys = switchings = flips = told_moves = told_switchings = 0
    wrong = []
    typed = False
    won = 0                 # boards won so far
    halves_told = 0         # congratulations said at the end of a half
    half_key = None         # the key that answers the congratulation just said
    edges = {'ArrowLeft': (1, None, 'left edge'), 'ArrowUp': (None, 1, 'top edge'),
             'ArrowRight': (COLUMNS, None, 'right edge'), 'ArrowDown': (None, ROWS, 'bottom edge')}
    edges_told = set()
    starts_flipped = 0      # boards that began with a lamp the program flipped, told so
    not_active = 0          # looks at a board whose widget did not name the cursor's lamp
    try:
        seen = listener.look()
        for _ in range(5000):
            text = '\n'.join(seen['lines'])
            lamps, cursor = seen['lamps'], seen['cursor']
            screen = ('ended' if seen['ended'] else 'question' if 'UJ JÁTÉK (I/N)' in text else
                      'name' if 'A neved?' in text else 'won' if lamps is not None and 'Ez sikerült' in text else
                      'board' if lamps is not None else 'table' if 'E r e d m é n y e k' in text else
                      'half' if 'Gratulálok' in text else 'instructions' if 'R a g y i n t a' in text else 'other')
            if screen == 'won' and 'won' not in audited:
                said = newest(page)
                check(said and said['lang'] == 'en' and 'You did it!' in said['text']
                      and ['hu', 'Ez sikerült !'] in said['parts'],
                      'a board won is said in English beside the screen\'s own words: %s' % said)
            if screen not in audited and screen != 'board' or (screen == 'board' and 'board' not in audited):
                audited.add(screen)
                audit(page, 'the screen: ' + screen)
            if os.environ.get('RAGY_TRACE') and screen != 'board':
                print(screen, seen['said'], seen['lines'][-3:], file=sys.stderr)
            if screen == 'ended':
                break
            if half_key:
                # A letter to go on after the last congratulation must not become the name's first.
                key, half_key = half_key, None
                played(page, key)
                seen = listener.look()
                if 'Board 4:' in seen['said']:
                    if 'The program flipped row' in seen['said'] and 'Lit 1, still needed 80.' in seen['said']:
                        starts_flipped += 1
                    else:
                        wrong.append('board 4 begins with a flip, not told: %r' % seen['said'])
                continue
            if screen == 'question':
                rows = [line for line in seen['lines'] if '. ' in line and line.strip()[:1].isdigit()]
                check(any(name in row for row in rows) and not any('x' + name in row for row in rows),
                      'the table read as text holds the name typed, and only that: %s' % rows)
                check(len(rows) == 9, 'the table\'s nine rows are read: %d' % len(rows))
                played(page, 'n')
                seen = listener.look()
                continue
            if screen == 'name' and not typed:
                typed = True
                letters = []
                for ch in name:
                    page.acted(lambda: page.driver.execute_cdp_cmd('Input.insertText', {'text': ch}))
                    if ch != ' ':  # a blank shows on the screen, and is said, with the letter after it
                        letters.append(' '.join(listener.look()['said'].split()))
                expected = [ch for ch in name.replace(' ', '\0') if ch != '\0']
                expected[name.index(' ')] = 'space ' + expected[name.index(' ')]
                check(letters == expected,
                      'each letter typed is said alone, not the prompt again: %s' % letters)
                check(any(name in line for line in listener.look()['lines']), 'the name typed is read back')
                played(page, 'Enter')
                seen = listener.look()
                continue
            if screen != 'board':
                played(page, 'Enter')
                seen = listener.look()
                if screen == 'won':
                    won += 1
                    if won % 3 == 0:
                        if 'Gratulálok' in seen['said']:
                            halves_told += 1
                        else:
                            wrong.append('no congratulation after board %d: %r' % (won, seen['said']))
                        half_key = 'x' if won == 6 else 'Enter'
                continue
            if seen['active'] != cursor or not seen['grid_in_game']:
                not_active += 1
            # Once at each edge, an arrow against it: nothing moves, and the edge is said.
            for key, (edge_column, edge_row, words) in edges.items():
                if key not in edges_told and cursor in ((edge_column, cursor[1]), (cursor[0], edge_row)):
                    edges_told.add(key)
                    played(page, key)
                    seen = listener.look()
                    check(seen['cursor'] == cursor and words in seen['said'],
                          'an arrow against the %s keeps the cursor and says so: %r' % (words, seen['said']))
                    break
            else:
                key = None
            if key:
                continue
            # The switchings that light every lamp but a few (the board asks for 81 to 83 of 91),
            # the few chosen greedily where leaving them dark saves switchings; the nearest first.
            plan = plan_for(inverse, lamps, LAMPS - 83)
            # Of the plan, the switching that leaves the most lamps lit first (the board may be
            # won before the plan is done, and fewer flips come in between), the nearest of those.
            column, row = cursor
            target = max(plan, key=lambda i: (bin(lamps ^ block(i % COLUMNS + 1, i // COLUMNS + 1)).count('1'),
                                              -abs(i % COLUMNS + 1 - column) - abs(i // COLUMNS + 1 - row)))
            tc, tr = target % COLUMNS + 1, target // COLUMNS + 1
            if (tc, tr) == (column, row):
                expected = lamps ^ block(column, row)
                played(page, 'Space')
                switchings += 1
                seen = after = listener.look()
                said = after['said']
                if 'Switched row %d, column %d.' % (row, column) in said and 'Lit ' in said:
                    told_switchings += 1
                if after['lamps'] is not None:
                    changed = after['lamps'] ^ expected
                    lit = bin(after['lamps']).count('1')
                    if 'Lit %d,' % lit not in said:
                        wrong.append('after a switching the log says %r, the grid holds %d lit' % (said, lit))
                    for i in range(COLUMNS * ROWS):
                        if changed >> i & 1:
                            flips += 1
                            if 'flipped row %d, column %d' % (i // COLUMNS + 1, i % COLUMNS + 1) not in said:
                                wrong.append('a flip at %d not told: %r' % (i, said))
                    # No lamp of the switching's own block (the last column's too) is told as a flip.
                    if said.count('flipped row') != bin(changed).count('1'):
                        wrong.append('at column %d, %d flips told for %d: %r' %
                                     (column, said.count('flipped row'), bin(changed).count('1'), said))
            else:
                key = 'ArrowLeft' if tc < column else 'ArrowRight' if tc > column else \
                    'ArrowUp' if tr < row else 'ArrowDown'
                played(page, key)
                seen = after = listener.look()
                if after['cursor'] and 'row %d, column %d:' % (after['cursor'][1], after['cursor'][0]) in after['said']:
                    told_moves += 1
            keys += 1
            if os.environ.get('RAGY_TRACE'):
                print(keys, screen, cursor, (tc, tr), seen['said'], file=sys.stderr)
        else:
            check(False, 'the blind game ended within its keys')
        check(seen['ended'], 'the blind game reached the end with N')
        check(switchings >= 6 * 10 and told_switchings == switchings,
              'every one of %d switchings was told with the lamps lit (%d)' % (switchings, told_switchings))
        check(told_moves == keys - switchings, 'every move of the cursor was told: %d of %d' %
              (told_moves, keys - switchings))
        check(halves_told == 2, 'the congratulation after each half was said: %d of 2' % halves_told)
        check(starts_flipped == 1, 'the flip before board 4\'s first switching was told with the counts')
        check(len(edges_told) == 4, 'each of the board\'s edges was met and said: %s' % sorted(edges_told))
        check(not_active == 0, 'the game\'s widget named the cursor\'s lamp as its current one, the grid inside '
              'it, at every look (%d looks did not)' % not_active)
        check(flips >= 3 and not wrong, 'the %d flips of the handicap were told, and the counts: %s' % (flips, wrong[:3]))
        check(audited >= {'instructions', 'board', 'won', 'half', 'name', 'question', 'ended'},
              'every screen was audited: %s' % sorted(audited))
        print('   blind game: %d keys, %d switchings, %d flips' % (keys, switchings, flips))
    finally:
        page.close()


def newest(page):
    """The log's newest announcement: its language and its words, and those of its parts."""
    return page.driver.execute_script("""
      const entry = document.getElementById('ragy-said').lastElementChild;
      if (!entry) return null;
      return {lang: entry.lang, text: entry.textContent,
              parts: Array.from(entry.querySelectorAll('[lang]')).map((e) => [e.lang, e.textContent])};""")


def live_regions(page):
    """Every element that a screen reader speaks from as it changes."""
    return page.driver.execute_script("""
      return Array.from(document.querySelectorAll('[aria-live], [role=log], [role=status], [role=alert], '
                                                  + '[role=marquee], [role=timer], output'))
          .filter((e) => e.getAttribute('aria-live') !== 'off').map((e) => e.id || e.tagName);""")


def BROWSER_LANGUAGE(language):
    return ("Object.defineProperty(Navigator.prototype, 'language', {get: () => '%s'});"
            "Object.defineProperty(Navigator.prototype, 'languages', {get: () => ['%s']});" % (language, language))


def one_language(site, profile):
    """The page speaks one language at a time: the player's choice, kept for the next visit, at
    first the browser's where it is Hungarian or English, else English. Every announcement is
    marked with its language, the log is the page's one live region, and with English chosen
    the screen's words are shown in English under the picture, and said with their meaning."""
    for browser, expected in (('hu-HU', 'hu'), ('de-DE', 'en'), ('en-GB', 'en')):
        page = Page(site, profile + '-' + browser, script=BROWSER_LANGUAGE(browser))
        try:
            chosen = page.driver.execute_script('return window.ragyLanguage')
            check(chosen == expected, 'a browser in %s: the page speaks %s (%s)' % (browser, expected, chosen))
        finally:
            page.close()
    page = Page(site, profile, script=BROWSER_LANGUAGE('en-US'))
    try:
        check(live_regions(page) == ['ragy-said'], 'the log is the one live region: %s' % live_regions(page))
        english = lambda: page.driver.execute_script(  # noqa: E731
            "const e = document.getElementById('ragy-english'); return e.hidden ? null : e.textContent")
        check('Your task: light the lamps' in (english() or '') and 'handicap' in english(),
              'the instructions are shown in English under the picture: %r' % english())
        played(page, 'Enter')
        said = newest(page)
        check(said and said['lang'] == 'en' and 'Board 1: light at least 81 lamps.' in said['text']
              and 'tábla' not in said['text'], 'a board is announced in English alone: %s' % said)
        check('Lamps' in (english() or '') and 'Give up: F10' in english(),
              'the board\'s words are shown in English: %r' % english())
        played(page, 'ArrowRight')
        said = newest(page)
        check(said and said['lang'] == 'en' and 'row 1, column 2' in said['text'] and 'oszlop' not in said['text'],
              'a move is said in English: %s' % said)
        page.driver.find_element('id', 'ragy-language').click()
        WebDriverWait(page.driver, 10).until(lambda d: d.execute_script('return window.ragyLanguage') == 'hu')
        said = newest(page)
        check(said and said['lang'] == 'hu' and 'magyarul' in said['text'], 'the choice is said in Hungarian: %s' % said)
        check(english() is None, 'with Hungarian chosen the English words are not shown')
        check(focused(page) == 'ragy-view', 'the game keeps the keys after the choice: ' + focused(page))
        played(page, 'ArrowLeft')
        said = newest(page)
        check(said and said['lang'] == 'hu' and '1. sor, 1. oszlop' in said['text'] and 'row' not in said['text'],
              'a move is said in Hungarian alone: %s' % said)
        button = page.driver.execute_script(
            "const b = document.getElementById('ragy-language'); return [b.textContent, b.firstElementChild.lang]")
        check(button == ['In English', 'en'], 'the button names the other language in its words: %s' % button)
        page.open()
        check(page.driver.execute_script('return window.ragyLanguage') == 'hu', 'the choice is kept for the next visit')
        audit(page, 'the page in Hungarian')
    finally:
        page.close()


# Phones as their browsers lay pages out, upright and sideways, in CSS pixels.
PHONES = [(360, 800), (360, 640), (412, 823), (844, 390), (640, 360)]
# The page as it first looks, then with the most it shows at once beside the picture: the
# question's answers with the Kilép button, a new version's notice, and the longer labels of
# the buttons in their other state (Hungarian chosen, full screen on). Each put back after.
PHONE_PAGES = [('the instructions', ''), ('the most shown', """
  for (const id of ['ragy-answers', 'ragy-quit', 'ragy-update']) document.getElementById(id).hidden = false;
  document.getElementById('ragy-start').hidden = true;
  document.getElementById('ragy-language').firstElementChild.textContent = 'In English';
  document.getElementById('ragy-fullscreen').firstChild.textContent = 'Leave full screen ';
  document.getElementById('ragy-fullscreen').lastElementChild.textContent = '(kilépés a teljes képernyőből)';"""), ('the instructions again', """
  for (const id of ['ragy-answers', 'ragy-quit', 'ragy-update']) document.getElementById(id).hidden = true;
  document.getElementById('ragy-start').hidden = false;
  document.getElementById('ragy-language').firstElementChild.textContent = 'Magyarul';
  document.getElementById('ragy-fullscreen').firstChild.textContent = 'Full screen ';
  document.getElementById('ragy-fullscreen').lastElementChild.textContent = '(teljes képernyő)';""")]


def phone(site, profile):
    """On a small screen every control is on screen, the pad's buttons are large enough for a
    finger and send the keyboard's keys, and a tap that takes back a question does nothing else."""
    page = Page(site, profile)
    listener = Listener(page)
    try:
        for shown_as, setup in PHONE_PAGES:
            page.driver.execute_script(setup)
            for width, height in PHONES:
                page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                            {'width': width, 'height': height, 'deviceScaleFactor': 2, 'mobile': True})
                out, over, small, inner = page.driver.execute_script("""
                  const shown = Array.from(document.querySelectorAll('#ragy-view, button, input'))
                      .filter((e) => e.getClientRects().length && getComputedStyle(e).visibility !== 'hidden');
                  const box = (e) => e.getBoundingClientRect();
                  const out = shown.filter((e) => { const b = box(e);
                    return b.left < 0 || b.top < 0 || b.right > innerWidth + 0.5 || b.bottom > innerHeight + 0.5; });
                  const v = box(document.getElementById('ragy-view'));
                  const over = shown.filter((e) => { const b = box(e);
                    return e.id !== 'ragy-view' && b.left < v.right && b.right > v.left && b.top < v.bottom && b.bottom > v.top; });
                  const pad = Array.from(document.querySelectorAll('#ragy-pad button'));
                  const small = pad.filter((e) => box(e).width < 44 || box(e).height < 44 || !shown.includes(e));
                  return [out.map((e) => e.id || e.textContent), over.map((e) => e.id), small.map((e) => e.id),
                          [innerWidth, innerHeight]];""")
                check(not out and not over and not small and inner == [width, height],
                      'with %s at %dx%d every control is on screen (%s off it, %s over the picture) and the pad\'s '
                      'buttons are 44 px or more (%s not)' % (shown_as, width, height, out, over, small))
        audit(page, 'the instructions on a phone held sideways')
        page.driver.execute_script("document.getElementById('ragy-view').focus()")
        page.click('ragy-pad-switch')
        seen = listener.look()
        check(seen['cursor'] == (1, 1), 'the pad\'s switching button is Space: it ends the instructions\' wait')
        # The pad's arrows each once round a square, then a switching.
        at = (1, 1)
        for button, step in (('right', (1, 0)), ('down', (0, 1)), ('left', (-1, 0)), ('up', (0, -1)),
                             ('down', (0, 1))):
            page.click('ragy-pad-' + button)
            at = (at[0] + step[0], at[1] + step[1])
            seen = listener.look()
            check(seen['cursor'] == at, 'the pad\'s %s arrow moves the cursor to %s: %s' % (button, at, seen['cursor']))
        page.click('ragy-pad-switch')
        seen = listener.look()
        check(seen['lamps'] == block(*at) and focused(page) == 'ragy-view',
              'the pad\'s switching button switches where the cursor stands, and the focus stays on the game')
        audit(page, 'a board on a phone held sideways')
        # Felad asked, then a tap on a lamp: the tap takes the question back and does nothing else.
        page.tap_picture(60, 12)
        page.tap_picture(*browser_test.cell_centre(5, 5))
        seen = listener.look()
        check(seen['lamps'] == block(*at) and seen['cursor'] == at,
              'the tap that takes back the question moves and switches nothing')
        page.tap_picture(*browser_test.cell_centre(5, 5))
        seen = listener.look()
        check(seen['lamps'] == block(*at) ^ block(5, 5), 'the next tap on a lamp switches it')
    finally:
        page.close()


def give_up(site, profile):
    """F10 on a board: the instructions that come back are said as a new screen, and the game's
    widget no longer names a lamp."""
    page = Page(site, profile)
    listener = Listener(page)
    try:
        played(page, 'Enter')
        seen = listener.look()
        check(seen['active'] == (1, 1) and seen['grid_in_game'],
              'on a board the game\'s widget holds the grid, the cursor\'s lamp current: %s' % (seen['active'],))
        played(page, 'F10')
        seen = listener.look()
        check('A new screen:' in seen['said'] and 'R a g y i n t a' in seen['said'],
              'after F10 the instructions are said as a new screen: %r' % seen['said'])
        check(seen['active'] is None and seen['lamps'] is None, 'and no lamp is current any more')
        current = page.driver.execute_script(
            "const id = document.getElementById('ragy-view').getAttribute('aria-activedescendant');"
            "return id && document.getElementById(id).textContent;")
        check('R a g y i n t a' in (current or ''), 'the widget\'s current cell names the screen: %r' % current)
        # The page's own buttons keep the focus a keyboard's player expects.
        for button in ('ragy-save', 'ragy-load'):
            page.driver.execute_script('document.getElementById(arguments[0]).focus()', button)
            if button == 'ragy-load':
                # The file chooser is not opened in a test: its click is the button's whole part.
                page.driver.execute_script("document.getElementById('ragy-load-file').click = () => {}")
            press(page, 'Enter')
            check(focused(page) == button, 'after a press %s keeps the focus: %s' % (button, focused(page)))
    finally:
        page.close()


def main():
    return browser_test.run_cases([(test, ()) for test in (keyboard_route, layout, blocked_storage, fullscreen,
                                                             one_language, give_up, phone, blind_game)], 'ragy-access-profiles-')


if __name__ == '__main__':
    sys.exit(main())
