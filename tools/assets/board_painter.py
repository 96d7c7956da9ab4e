"""Paints the board screen's background: sky, wooden frame, the 100 cells, ladders and snakes.

The cells sit where board_geometry puts them and every ladder and snake is drawn through the ride
path of board/BoardTables.h, so a piece riding one follows what the player sees.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFilter

from board_geometry import H, W, board_bounds, cell_position, cell_rect, parse_board_tables, path_points
from paint import FONT_BOLD, font, rgba, shade

SS = 2
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLES = os.path.join(ROOT, "board", "BoardTables.h")

ROW_COLORS = [("#ffe9a8", "#ffd36e"), ("#c9f0b4", "#9fdc86"), ("#bfe6ff", "#8fcff5"),
              ("#ffd0d8", "#ffaebd"), ("#e2d4ff", "#c8b2ff")]
SNAKE_COLORS = ["#3fb44a", "#e8413c", "#8c5bd8", "#f59a1f", "#1fb6c9", "#ff6fa8"]
OUTLINE = (58, 42, 26, 255)
# The lines between cells are lighter than the outlines of ladders and snakes, so those stay the
# darkest marks on the board.
GRID = (150, 112, 72, 255)


def pic(p):
    """Design point (origin bottom left) to supersampled picture pixels (origin top left)."""
    return (p[0] * SS, (H - p[1]) * SS)


def read_tables():
    with open(TABLES) as f:
        return parse_board_tables(f.read())


def ride_points(start, end, path):
    return [cell_position(start)] + path_points(path) + [cell_position(end)]


def _catmull(points, per_segment=12):
    if len(points) < 3:
        (x0, y0), (x1, y1) = points
        return [(x0 + (x1 - x0) * t / 20, y0 + (y1 - y0) * t / 20) for t in range(21)]
    pts = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(per_segment):
            t = k / per_segment
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    out.append(points[-1])
    return out


def _sky(img):
    d = ImageDraw.Draw(img)
    top, bottom = rgba("#5bb8f5"), rgba("#c8ecff")
    for y in range(img.height):
        t = y / (img.height - 1)
        d.line((0, y, img.width, y), fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))
    lay = Image.new("RGBA", img.size, (0, 0, 0, 0))
    dl = ImageDraw.Draw(lay)
    for x, y, s in ((110, 755, 1.0), (300, 770, 0.8), (420, 745, 0.7)):
        for dx, dy, r in ((0, 0, 16), (18, 4, 12), (-16, 5, 11), (6, -8, 12)):
            cx, cy = pic((x + dx * s, y + dy * s))
            dl.ellipse((cx - r * s * SS, cy - r * s * SS, cx + r * s * SS, cy + r * s * SS), fill=(255, 255, 255, 210))
    sx, sy = pic((240, 775))
    dl.ellipse((sx - 18 * SS, sy - 18 * SS, sx + 18 * SS, sy + 18 * SS), fill=rgba("#ffe14d"))
    img.alpha_composite(lay)


def _frame(img):
    left, bottom, right, top = board_bounds()
    m = 7
    x0, y0 = pic((left - m, top + m))
    x1, y1 = pic((right + m, bottom - m))
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(sh).rounded_rectangle((x0 + 4, y0 + 8, x1 + 4, y1 + 8), 14 * SS, fill=(0, 0, 0, 90))
    img.alpha_composite(sh.filter(ImageFilter.GaussianBlur(6)))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((x0, y0, x1, y1), 14 * SS, fill=rgba("#7a4a22"))
    d.rounded_rectangle((x0 + 3 * SS, y0 + 3 * SS, x1 - 3 * SS, y1 - 3 * SS), 11 * SS, fill=rgba("#c98a4b"))
    ix0, iy0 = pic((left, top))
    ix1, iy1 = pic((right, bottom))
    d.rectangle((ix0 - SS, iy0 - SS, ix1 + SS, iy1 + SS), fill=GRID)


def _tiles(img):
    d = ImageDraw.Draw(img)
    for n in range(1, 101):
        left, bottom, right, top = cell_rect(n)
        col = tile_color(n)
        x0, y0 = pic((left, top))
        x1, y1 = pic((right, bottom))
        d.rectangle((x0 + SS * 0.5, y0 + SS * 0.5, x1 - SS * 0.5, y1 - SS * 0.5), fill=rgba(col))
        d.rectangle((x0 + 2 * SS, y0 + 2 * SS, x1 - 2 * SS, y0 + 5 * SS), fill=rgba(shade(col, 1.25)))
    # The start point beside cell 1 gets a small "START" arrow on the frame.
    sx, sy = pic(cell_position(1))
    d.text((sx, sy + 9 * SS), "START", font=font(8 * SS, FONT_BOLD), fill=rgba("#ffffff"), anchor="mm",
           stroke_width=SS, stroke_fill=OUTLINE)


# Pictures the HUD stands on the board, in design units: the pause button, a disc of radius 26 at
# (0.94 W, 0.87 H), and the goal flag, 76 x 56 centred at (0.08 W, 0.85 H).
HUD_DISCS = [((0.94 * W, 0.87 * H), 27.0)]
HUD_RECTS = [(0.08 * W - 38, 0.85 * H - 28, 0.08 * W + 38, 0.85 * H + 28)]


def tile_color(n):
    r, c = (n - 1) // 10, (n - 1) % 10
    light, dark = ROW_COLORS[r % len(ROW_COLORS)]
    return "#ffd23c" if n == 100 else (light if (r + c) % 2 == 0 else dark)


def number_corners(n):
    """Where cell n's number may stand, best first, as design boxes (left, bottom, right, top):
    the upper left corner, the upper right, the lower left (clear of the piece's head, but not of
    its feet)."""
    left, bottom, right, top = cell_rect(n)
    w = 5 + 7 * len(str(n))
    return [(left + 3, top - 14, left + 3 + w, top - 2), (right - 3 - w, top - 14, right - 3, top - 2),
            (left + 3, bottom + 1, left + 3 + w, bottom + 13)]


def _covered(box, art):
    """How much of a design box the ladders and snakes (the alpha of `art`) or the HUD's
    pictures cover."""
    x0, y0 = pic((box[0], box[3]))
    x1, y1 = pic((box[2], box[1]))
    n = 0
    for y in range(int(y0), int(y1), SS):
        for x in range(int(x0), int(x1), SS):
            dx, dy = x / SS, H - y / SS
            hud = any((dx - c[0]) ** 2 + (dy - c[1]) ** 2 <= r * r for c, r in HUD_DISCS) or any(
                a <= dx <= c and b <= dy <= d for a, b, c, d in HUD_RECTS)
            n += 1000 if hud else art.getpixel((x, y)) > 100
    return n


def _numbers(img, art):
    """The cell numbers, after everything else the board draws, each in the corner of its tile
    that the ladders, the snakes and the HUD's pictures leave clearest; ringed in the tile's colour
    so a rail passing close by leaves it readable."""
    d = ImageDraw.Draw(img)
    f = font(10 * SS, FONT_BOLD)
    for n in range(1, 101):
        corners = number_corners(n)
        box = min(corners, key=lambda b: (_covered(b, art), corners.index(b)))
        at = pic((box[0] + 1, box[3] - 1))
        d.text(at, str(n), font=f, fill=rgba("#5a3a1a"), anchor="la", stroke_width=SS,
               stroke_fill=rgba(tile_color(n)))


def _ladder(img, pts):
    (ax, ay), (bx, by) = pts[0], pts[-1]
    length = math.hypot(bx - ax, by - ay)
    nx, ny = -(by - ay) / length, (bx - ax) / length
    half = 7.0
    # The ladder reaches a little beyond both cells so its ends sit inside the tiles.
    ux, uy = (bx - ax) / length, (by - ay) / length
    a = (ax - ux * 6, ay - uy * 6)
    b = (bx + ux * 10, by + uy * 10)
    rails = [[pic((p[0] + s * nx * half, p[1] + s * ny * half)) for p in (a, b)] for s in (-1, 1)]
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ds = ImageDraw.Draw(sh)
    for rail in rails:
        ds.line([(x + 3 * SS, y + 3 * SS) for x, y in rail], fill=(0, 0, 0, 80), width=5 * SS)
    img.alpha_composite(sh.filter(ImageFilter.GaussianBlur(2 * SS)))
    d = ImageDraw.Draw(img)
    total = math.hypot(b[0] - a[0], b[1] - a[1])
    steps = max(2, int(total / 12))
    for i in range(1, steps):
        t = i / steps
        p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        q0 = pic((p[0] - nx * half, p[1] - ny * half))
        q1 = pic((p[0] + nx * half, p[1] + ny * half))
        d.line((q0, q1), fill=OUTLINE, width=int(4.5 * SS))
        d.line((q0, q1), fill=rgba("#f0c27a"), width=int(2.5 * SS))
    for rail in rails:
        d.line(rail, fill=OUTLINE, width=int(5 * SS))
    for rail in rails:
        d.line(rail, fill=rgba("#b8742f"), width=int(3 * SS))
        d.line([(x - SS * 0.5, y - SS * 0.5) for x, y in rail], fill=rgba("#dc9a55"), width=int(1 * SS))


def _snake(img, pts, color):
    curve = [pic(p) for p in _catmull(pts)]
    n = len(curve)
    head_r, tail_r = 7.5 * SS, 2.2 * SS
    radius = [head_r + (tail_r - head_r) * (i / (n - 1)) ** 0.8 for i in range(n)]
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ds = ImageDraw.Draw(sh)
    for (x, y), r in zip(curve, radius):
        ds.ellipse((x - r + 3 * SS, y - r + 4 * SS, x + r + 3 * SS, y + r + 4 * SS), fill=(0, 0, 0, 70))
    img.alpha_composite(sh.filter(ImageFilter.GaussianBlur(2 * SS)))
    d = ImageDraw.Draw(img)
    dense = []
    for i in range(n - 1):
        (x0, y0), (x1, y1) = curve[i], curve[i + 1]
        seg = max(1, int(math.hypot(x1 - x0, y1 - y0) / SS))
        for k in range(seg):
            t = k / seg
            dense.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, radius[i] + (radius[i + 1] - radius[i]) * t))
    dense.append((curve[-1][0], curve[-1][1], radius[-1]))
    for x, y, r in dense:
        d.ellipse((x - r - 1.5 * SS, y - r - 1.5 * SS, x + r + 1.5 * SS, y + r + 1.5 * SS), fill=OUTLINE)
    body, belly = rgba(color), rgba(shade(color, 1.4))
    stripe = rgba(shade(color, 0.7))
    travelled = 0.0
    last = None
    for x, y, r in dense:
        if last:
            travelled += math.hypot(x - last[0], y - last[1])
        last = (x, y)
        col = stripe if int(travelled / (9 * SS)) % 2 else body
        d.ellipse((x - r, y - r, x + r, y + r), fill=col)
    for x, y, r in dense[::3]:
        d.ellipse((x - r * 0.35, y - r * 0.55, x + r * 0.15, y - r * 0.15), fill=belly)
    # Head at the snake's top cell, facing away from its body.
    hx, hy = curve[0]
    bx, by = curve[min(3, n - 1)]
    ang = math.atan2(hy - by, hx - bx)
    hr = head_r * 1.35
    hxc, hyc = hx + math.cos(ang) * hr * 0.3, hy + math.sin(ang) * hr * 0.3
    d.ellipse((hxc - hr - 1.5 * SS, hyc - hr - 1.5 * SS, hxc + hr + 1.5 * SS, hyc + hr + 1.5 * SS), fill=OUTLINE)
    d.ellipse((hxc - hr, hyc - hr, hxc + hr, hyc + hr), fill=body)
    tx, ty = hxc + math.cos(ang) * hr, hyc + math.sin(ang) * hr
    fx, fy = tx + math.cos(ang) * 6 * SS, ty + math.sin(ang) * 6 * SS
    d.line((tx, ty, fx, fy), fill=rgba("#e8213c"), width=int(1.5 * SS))
    for s in (-0.5, 0.5):
        d.line((fx, fy, fx + math.cos(ang + s) * 3 * SS, fy + math.sin(ang + s) * 3 * SS), fill=rgba("#e8213c"),
               width=int(1.2 * SS))
    for s in (-1, 1):
        ex = hxc + math.cos(ang + s * 0.9) * hr * 0.55
        ey = hyc + math.sin(ang + s * 0.9) * hr * 0.55
        er = hr * 0.32
        d.ellipse((ex - er, ey - er, ex + er, ey + er), fill=(255, 255, 255, 255), outline=OUTLINE, width=SS)
        d.ellipse((ex - er * 0.45, ey - er * 0.45, ex + er * 0.45, ey + er * 0.45), fill=OUTLINE)


def paint_board(w, h):
    assert (w, h) == (W, H)
    t = read_tables()
    img = Image.new("RGBA", (W * SS, H * SS), (0, 0, 0, 0))
    _sky(img)
    _frame(img)
    _tiles(img)
    # Ladders and snakes on a layer of their own, so the numbers can find the corners they leave.
    art = Image.new("RGBA", img.size, (0, 0, 0, 0))
    for i in range(t["kLadderCount"]):
        _ladder(art, ride_points(t["ladderFrom"][i], t["ladderTo"][i], t["ladderPath"][i]))
    for i in range(t["kSnakeCount"]):
        _snake(art, ride_points(t["snakeFrom"][i], t["snakeTo"][i], t["snakePath"][i]),
               SNAKE_COLORS[i % len(SNAKE_COLORS)])
    img.alpha_composite(art)
    _numbers(img, art.getchannel("A"))
    return img.resize((W, H), Image.LANCZOS)
