"""The board's size for the Python tests, read from the game's own board_layout.h, so that
they play and check the board the game has: COLUMNS, ROWS, LAMPS."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'platform', 'machine',
                       'board_layout.h')


def _constant(text, name):
    found = re.search(r'^inline constexpr int %s = ([0-9]+);' % name, text, re.M)
    if not found:
        raise RuntimeError('%s writes %s as no number these tests can read' % (_HEADER, name))
    return int(found.group(1))


with open(_HEADER, encoding='utf-8') as _file:
    _text = _file.read()
COLUMNS = _constant(_text, 'kBoardColumns')
ROWS = _constant(_text, 'kBoardRows')
LAMPS = COLUMNS * ROWS
