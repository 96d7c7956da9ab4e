"""Board geometry shared by the path designer and the board painter.

Design coordinates have their origin at the bottom left of the 480 x 800 design area; the
picture rows run top-down, so painters convert with to_picture().
"""
import json
import re

W, H = 480, 800
COL_PITCH = 45.5
ROW_PITCH = 61.5


def cell_position(n):
    """Where a lone piece stands on cell n (1..100); 0 is the start beside the board."""
    if n == 0:
        return (W / 2 - 205.0, H / 2 - 273.5)
    r, c = (n - 1) // 10, (n - 1) % 10
    k = c - 4 if r % 2 == 0 else 5 - c
    x = W / 2 - 23.5 + k * COL_PITCH
    y = H / 2 + (r - 5) * ROW_PITCH + (17 if r == 9 else 30)
    return (x, y)


def cell_rect(n):
    """The tile drawn for cell n in design coordinates: (left, bottom, right, top).

    A piece is anchored at its feet, so the tile reaches further above the standing point than
    below it. The top row is closer to the row below it, so its tile starts where that row's ends.
    """
    x, y = cell_position(n)
    r = (n - 1) // 10
    left, right = x - COL_PITCH / 2, x + COL_PITCH / 2
    below = 14.75
    if r == 9:
        bottom = cell_position(81)[1] - below + ROW_PITCH
        top = bottom + 54.0
    else:
        bottom = y - below
        top = bottom + ROW_PITCH
    return (left, bottom, right, top)


def board_bounds():
    """Design-space rectangle covered by the 100 tiles: (left, bottom, right, top)."""
    l, b, _, _ = cell_rect(1)
    _, _, r, t = cell_rect(91)
    return (l, b, r, t)


def to_picture(p, scale=1.0):
    return (p[0] * scale, (H - p[1]) * scale)


_ARRAY = re.compile(r"inline\s+constexpr\s+(int|float)\s+(\w+)((?:\[\w+\])+)\s*=\s*(\{.*?\});", re.S)
_SCALAR = re.compile(r"inline\s+constexpr\s+int\s+(\w+)\s*=\s*(\d+)\s*;")


def parse_board_tables(text):
    """Reads board/BoardTables.h: scalars as ints, arrays as nested lists of numbers."""
    out = {m.group(1): int(m.group(2)) for m in _SCALAR.finditer(text)}
    for m in _ARRAY.finditer(text):
        body = re.sub(r"//[^\n]*", "", m.group(4))
        body = body.replace("f", "").replace("{", "[").replace("}", "]")
        out[m.group(2)] = json.loads(body)
    return out


def path_points(rows):
    """The used points of one path row: a reader stops at the first x below 1."""
    pts = []
    for x, y in rows:
        if x < 1:
            break
        pts.append((x, y))
    return pts
