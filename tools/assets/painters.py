"""Painters of the asset set: each takes (w, h, **params) and returns an RGBA picture of w x h.

The look: a cheerful board game - saturated rounded buttons with a dark outline and a gloss,
white bold lettering with a dark edge, warm wooden panels, a sunny sky.
"""
import math

from PIL import Image, ImageDraw, ImageFilter

import icons
from flags import FLAGS  # noqa: F401  (flags are painted from their designs)
from paint import FONT_BOLD, FONT_CJK, FONT_REGULAR, Canvas, erase, mix, rgba, shade

PAINTERS = {}

OUTLINE = "#3a2a1a"
WOOD, WOOD_DARK, CREAM = "#c98a4b", "#7a4a22", "#fff6df"


def painter(fn):
    PAINTERS[fn.__name__] = fn
    return fn


# Hangul syllables and letters: the fallback CJK font lacks most of them.
FONT_KO = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf"
FONT_KO_REGULAR = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"


def is_hangul(text):
    return any(0xAC00 <= ord(ch) <= 0xD7A3 or 0x1100 <= ord(ch) <= 0x11FF or 0x3130 <= ord(ch) <= 0x318F
               for ch in text)


def font_for(text, kind=None):
    if is_hangul(text):
        return FONT_KO
    if kind == "cjk" or any(ord(ch) > 0x2FF and not 0x400 <= ord(ch) <= 0x4FF for ch in text):
        return FONT_CJK
    return FONT_BOLD


def word_text(c, center, text, size, fill, max_w, stroke=OUTLINE, stroke_w=None, font=None):
    path = font_for(text, font)
    sw = stroke_w if stroke_w is not None else max(1.0, size * 0.09)
    c.text(center, text, size, fill=fill, stroke=stroke, stroke_w=sw, font_path=path, max_w=max_w)


# Labels keep this far from a button's right rim (the darker edge, a unit or two inside the picture).
LABEL_MARGIN = 14


def candy(c, b, radius, color, outline_w=2.0):
    """The shared rounded body of buttons: drop shadow, darker rim, gradient face, gloss."""
    x0, y0, x1, y1 = b
    c.shadow((x0, y0, x1, y1), radius, offset=(0, 2), blur=2, alpha=80)
    c.rrect((x0, y0, x1, y1), radius, fill=shade(color, 0.55))
    face = (x0 + outline_w, y0 + outline_w, x1 - outline_w, y1 - outline_w * 2.2)
    c.rrect(face, max(1, radius - outline_w), top=shade(color, 1.25), bottom=shade(color, 0.88))
    c.gloss(face, max(1, radius - outline_w))


# ---------------------------------------------------------------- generic pieces
@painter
def button(w, h, label="", color="#3fb44a", icon=None, font=None):
    c = Canvas(w, h)
    r = min(h * 0.4, 18)
    candy(c, (1, 1, w - 1, h - 2), r, color)
    tx = w / 2
    if icon:
        ir = h * 0.28
        ix = h * 0.5 if label else w / 2
        icons.draw_icon(c, icon, ix + 2, h / 2 - 1, ir, "#ffffff")
        tx = (ix + ir + w) / 2 if label else tx
    if label:
        # Centred in the room right of the icon (or in the whole button), that room ending
        # LABEL_MARGIN inside the rim; the stroke around the letters counts as lettering.
        size = h * 0.42
        edge = max(1.0, size * 0.09)
        if icon:
            room = (ix + ir + 4, w - LABEL_MARGIN)
        else:
            room = (LABEL_MARGIN, w - LABEL_MARGIN)
        tx = (room[0] + room[1]) / 2
        word_text(c, (tx, h / 2 - 1), label, size, "#ffffff", room[1] - room[0] - 2 * edge, stroke=shade(color, 0.45),
                  font=font)
    return c.final()


@painter
def mode_button(w, h, label, color, icon):
    c = Canvas(w, h)
    candy(c, (1, 1, w - 1, h - 2), 22, color, outline_w=2.5)
    ir = h * 0.3
    icons.draw_icon(c, icon, h * 0.5, h * 0.47, ir, "#ffffff")
    lines = label.split("\n")
    size = h * (0.3 if len(lines) == 1 else 0.24)
    edge = max(1.0, size * 0.09)
    room = (h * 0.85, w - LABEL_MARGIN)  # right of the icon, LABEL_MARGIN inside the rim
    for i, line in enumerate(lines):
        y = h * 0.47 + (i - (len(lines) - 1) / 2) * size * 1.15
        word_text(c, ((room[0] + room[1]) / 2, y), line, size, "#ffffff", room[1] - room[0] - 2 * edge,
                  stroke=shade(color, 0.45))
    return c.final()


@painter
def round_icon(w, h, icon, color):
    c = Canvas(w, h)
    r = min(w, h) / 2 - 1.5
    cx, cy = w / 2, h / 2
    c.shadow((cx - r, cy - r + 1, cx + r, cy + r + 1), r, offset=(0, 1), blur=1.5, alpha=90)
    c.circle((cx, cy), r, fill=shade(color, 0.55))
    c.ellipse((cx - r + 2, cy - r + 2, cx + r - 2, cy + r - 3), top=shade(color, 1.3), bottom=shade(color, 0.85))
    c.gradient((cx - r * 0.7, cy - r * 0.85, cx + r * 0.7, cy - r * 0.05), (255, 255, 255, 120), (255, 255, 255, 0),
               c.shape_mask("ellipse", (cx - r * 0.7, cy - r * 0.85, cx + r * 0.7, cy - r * 0.05)))
    icons.draw_icon(c, icon, cx, cy, r * 0.62, "#ffffff")
    return c.final()


@painter
def word(w, h, text, color, size):
    """A word picture: bold lettering with a dark edge and a soft drop shadow."""
    c = Canvas(w, h)
    sw = max(1.0, size * 0.1)
    shadow = Canvas(w, h)
    shadow.text((w / 2 + 1, h / 2 + 2), text, size, fill=(0, 0, 0, 110), stroke=(0, 0, 0, 110), stroke_w=sw,
                font_path=font_for(text), max_w=w - sw * 2 - 2)
    c.paste(shadow, (0, 0))
    c.text((w / 2, h / 2), text, size, fill=color, stroke=OUTLINE, stroke_w=sw, font_path=font_for(text),
           max_w=w - sw * 2 - 2)
    return c.final()


@painter
def digits(w, h, color, stroke):
    """An atlas strip of the ten digits 0..9, one cell of w / 10 x h each."""
    cell = w // 10
    c = Canvas(w, h)
    for d in range(10):
        c.text((cell * d + cell / 2, h / 2 + 1), str(d), h * 0.9, fill=color, stroke=stroke,
               stroke_w=max(1.0, h * 0.07), max_w=cell - 1)
    return c.final()


@painter
def plus(w, h, color, stroke):
    """The plus sign before a digit strip's number: the digits' colour and edge, as tall as a digit."""
    c = Canvas(w, h)
    cx, cy = w / 2, h / 2 + 1
    arm, half, edge = min(w, h) / 2 - 2, max(1.4, h * 0.08), max(1.0, h * 0.07)
    for grow, col in ((edge, stroke), (0, color)):
        c.rrect((cx - arm - grow, cy - half - grow, cx + arm + grow, cy + half + grow), half * 0.6 + grow, fill=col)
        c.rrect((cx - half - grow, cy - arm - grow, cx + half + grow, cy + arm + grow), half * 0.6 + grow, fill=col)
    return c.final()


@painter
def separator(w, h, color, stroke):
    """The thousands comma between digit groups: a round dot on the digits' baseline with a tail."""
    c = Canvas(w, h)
    r, edge = h * 0.09, max(1.0, h * 0.06)
    cx, cy = w / 2, h * 0.74
    tail = [(cx + r * 0.2, cy), (cx + r, cy), (cx + r * 0.4, cy + r * 2.3), (cx - r * 0.9, cy + r * 2.6)]
    for grow, col in ((edge, stroke), (0, color)):
        c.circle((cx, cy), r + grow, fill=col)
        c.line(tail, col, r * 1.1 + 2 * grow)
    return c.final()


@painter
def nine_slice(w, h, color, border):
    """A 48 x 48 popup background: 18-unit rounded border, flat stretchable centre."""
    c = Canvas(w, h)
    c.rrect((0, 0, w, h), 16, fill=shade(border, 0.8))
    c.rrect((3, 3, w - 3, h - 3), 13, fill=color)
    c.rrect((6, 6, w - 6, h - 6), 10, outline=mix(color, border, 0.35), width=1.5)
    return c.final()


@painter
def check(w, h, color):
    c = Canvas(w, h)
    pts = [(w * 0.12, h * 0.55), (w * 0.4, h * 0.85), (w * 0.9, h * 0.15)]
    c.line(pts, OUTLINE, h * 0.26)
    c.line(pts, color, h * 0.16)
    return c.final()


@painter
def star_pic(w, h, lit):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h * 0.53, min(w, h) * 0.5 - 1
    if lit:
        c.star((cx, cy), r, r * 0.45, fill=OUTLINE)
        c.star((cx, cy), r - 3, r * 0.45 - 2, top="#fff27a", bottom="#f5a000")
    else:
        c.star((cx, cy), r, r * 0.45, fill="#8a8a8a")
        c.star((cx, cy), r - 3, r * 0.45 - 2, fill="#d9d9d9")
    return c.final()


@painter
def spinner(w, h):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.42
    for i in range(12):
        a = math.radians(i * 30 - 90)
        t = i / 11
        col = mix((255, 255, 255, 40), (255, 255, 255, 255), t)
        p0 = (cx + r * 0.5 * math.cos(a), cy + r * 0.5 * math.sin(a))
        p1 = (cx + r * math.cos(a), cy + r * math.sin(a))
        c.line([p0, p1], (40, 40, 40, int(col[3] * 0.6)), r * 0.24)
        c.line([p0, p1], col, r * 0.16)
    return c.final()


@painter
def glow(w, h, color):
    """A soft highlight put behind the piece whose turn it is."""
    c = Canvas(w, h, ss=1)
    lay = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(lay)
    d.ellipse((w * 0.12, h * 0.1, w * 0.88, h * 0.9), fill=rgba(color, 210))
    lay = lay.filter(ImageFilter.GaussianBlur(min(w, h) * 0.1))
    c.img = lay
    ring = Canvas(w, h)
    ring.ellipse((w * 0.1, h * 0.08, w * 0.9, h * 0.92), outline="#ffffff", width=2)
    out = Image.alpha_composite(c.final(), ring.final())
    return out


@painter
def shadow(w, h):
    lay = Image.new("RGBA", (w * 4, h * 4), (0, 0, 0, 0))
    ImageDraw.Draw(lay).ellipse((2, 2, w * 4 - 3, h * 4 - 3), fill=(0, 0, 0, 170))
    lay = lay.filter(ImageFilter.GaussianBlur(3))
    return lay.resize((w, h), Image.LANCZOS)


@painter
def band(w, h):
    c = Canvas(w, h)
    c.gradient((0, 10, w, h - 10), (255, 120, 60, 235), (230, 60, 90, 235))
    c.rrect((0, 6, w, 12), 0, fill="#ffe14d")
    c.rrect((0, h - 12, w, h - 6), 0, fill="#ffe14d")
    for i in range(0, w, 40):
        c.star((i + 20, h / 2), 7, 3, fill=(255, 255, 255, 70))
    return c.final()


@painter
def arrow_down(w, h):
    c = Canvas(w, h)
    pts = [(w * 0.3, 2), (w * 0.7, 2), (w * 0.7, h * 0.45), (w - 2, h * 0.45), (w / 2, h - 2), (2, h * 0.45),
           (w * 0.3, h * 0.45)]
    c.poly(pts, fill=OUTLINE)
    inner = [(w * 0.36, 4.5), (w * 0.64, 4.5), (w * 0.64, h * 0.5), (w - 8, h * 0.5), (w / 2, h - 6),
             (8, h * 0.5), (w * 0.36, h * 0.5)]
    c.poly(inner, top="#fff27a", bottom="#ff9a1f")
    return c.final()


@painter
def auto_badge(w, h, on):
    c = Canvas(w, h)
    color = "#3fb44a" if on else "#2f6db5"
    c.rrect((0.5, 0.5, w - 0.5, h - 0.5), h / 2, fill=OUTLINE)
    c.rrect((1.5, 1.5, w - 1.5, h - 1.5), h / 2 - 1, top=shade(color, 1.3), bottom=color)
    c.text((w / 2, h / 2), "AUTO", h * 0.6, fill="#ffffff", max_w=w - 6)
    return c.final()


@painter
def bubble(w, h):
    """The speech bubble over an enemy or the opponent while it throws."""
    c = Canvas(w, h)
    body = (1, 1, w - 1, h - 10)
    tail = [(w * 0.55, h - 11), (w * 0.72, h - 11), (w * 0.6, h - 1)]
    c.poly(tail, fill=OUTLINE)
    c.rrect(body, 12, fill=OUTLINE)
    c.rrect((2.5, 2.5, w - 2.5, h - 11.5), 10.5, fill="#ffffff")
    c.poly([(w * 0.57, h - 13), (w * 0.69, h - 13), (w * 0.6, h - 4)], fill="#ffffff")
    c.text((w * 0.74, (h - 10) / 2), "!", h * 0.5, fill="#e8413c", stroke=OUTLINE, stroke_w=1)
    return c.final()


@painter
def hud_panel(w, h):
    c = Canvas(w, h)
    c.rrect((1, 1, w - 1, h - 1), 14, fill=(40, 24, 10, 200))
    c.rrect((3, 3, w - 3, h - 3), 12, top=(255, 255, 255, 60), bottom=(255, 255, 255, 15))
    c.rrect((3, 3, w - 3, h - 3), 12, outline="#ffe0a8", width=1.5)
    return c.final()


@painter
def score_panel(w, h):
    c = Canvas(w, h)
    c.rrect((1, 1, w - 1, h - 1), 16, fill=(40, 24, 10, 215))
    c.rrect((3, 3, w - 3, h - 3), 14, outline="#ffe0a8", width=1.5)
    # The whole panel stands on the screen, its lower edge on the screen's: the score digits stand
    # 8 to 32 units below its top, the best score 46 to 62.
    c.text((34, 20), "SCORE", 13, fill="#ffe14d", stroke=OUTLINE, stroke_w=1)
    c.text((34, 54), "BEST", 11, fill="#ffffff", stroke=OUTLINE, stroke_w=1)
    return c.final()


@painter
def infobar(w, h):
    c = Canvas(w, h)
    c.gradient((0, 0, w, h), "#8a5a2b", "#5a3616")
    for y in range(8, h, 16):
        c.line([(0, y), (w, y + 3)], (255, 255, 255, 18), 2, round_caps=False)
    c.rrect((0, 0, w, 5), 0, fill="#ffcf7a")
    c.rrect((0, 5, w, 7), 0, fill=OUTLINE)
    return c.final()


@painter
def goal(w, h):
    # The HUD centres this picture at (0.08 W, 0.85 H) = (38.4, 680) over the board's top left
    # corner. The pole stands in cell 100's tile (left edge x 11.75, bottom y 661.25), clear of
    # the frame, and the flag flies below the cell's number.
    ox, oy = 38.4 - w / 2, 680 + h / 2  # design position of the picture's top left corner
    def at(x, y):
        return (x - ox, oy - y)
    (px0, top), (px1, foot) = at(17.5, 699), at(21.5, 664)
    c = Canvas(w, h)
    c.ellipse((px0 - 6, foot - 2.5, px1 + 6, foot + 2.5), fill=(0, 0, 0, 80))
    c.rrect((px0 - 0.8, top - 2.8, px1 + 0.8, foot + 0.8), 2, fill=OUTLINE)
    c.rrect((px0, top - 2, px1, foot), 1.5, fill="#8b5e34")
    c.ellipse((px0 - 1, top - 4, px1 + 1, top), fill="#ffd23c", outline=OUTLINE, width=1)
    fy0, fy1 = top, top + 22
    mid = (fy0 + fy1) / 2
    flag = [(px1, fy0), (w - 2, fy0 + 1), (w - 9, mid), (w - 2, fy1 - 1), (px1, fy1)]
    c.poly(flag, fill=OUTLINE)
    c.poly([(px1 + 1.5, fy0 + 1.8), (w - 5.5, fy0 + 2.6), (w - 12, mid), (w - 5.5, fy1 - 2.6), (px1 + 1.5, fy1 - 1.8)],
           top="#ff5a4a", bottom="#d0202a")
    c.text(((px1 + w - 10) / 2, mid), "GOAL", 13, fill="#ffffff", stroke=OUTLINE, stroke_w=1.2, max_w=w - px1 - 14)
    return c.final()


# The dice button stands at (0.5 W, 62) and the thrown dice's face at (0.5 W, 0.092 H), 11.6 units
# higher: the idle die is drawn where the thrown face will cover it, a little smaller.
DICE_BUTTON_Y, THROWN_DICE_Y = 62.0, 0.092 * 800


@painter
def dice_button(w, h):
    """The dice button at rest: a die waiting to be thrown, and "TAP" under it."""
    c = Canvas(w, h)
    candy(c, (2, 2, w - 2, h - 3), 24, "#ffb020", outline_w=3)
    c.rrect((w * 0.22, h * 0.12, w * 0.78, h * 0.84), 12, fill=(255, 255, 255, 70))
    cy = h / 2 - (THROWN_DICE_Y - DICE_BUTTON_Y)
    _die(c, w / 2, cy, 34, 6)
    c.text((w / 2, h - 13), "TAP", 11, fill="#ffffff", stroke=OUTLINE, stroke_w=1)
    return c.final()


def _die(c, cx, cy, s, value, angle=0.0, blur=False):
    """A die of side s centred at (cx, cy), turned by angle degrees."""
    a = math.radians(angle)

    def rot(x, y):
        return (cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a))

    half = s / 2
    corner = s * 0.2
    outline = []
    for qx, qy, start in ((1, 1, 0), (-1, 1, 90), (-1, -1, 180), (1, -1, 270)):
        ox, oy = qx * (half - corner), qy * (half - corner)
        for k in range(0, 91, 15):
            t = math.radians(start + k)
            outline.append(rot(ox + corner * math.cos(t), oy + corner * math.sin(t)))
    c.poly(outline, fill=OUTLINE)
    inner = [(cx + (x - cx) * 0.9, cy + (y - cy) * 0.9) for x, y in outline]
    c.poly(inner, fill="#fffdf5")
    pips = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)],
            4: [(-1, -1), (1, -1), (-1, 1), (1, 1)], 5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
            6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)]}[value]
    pr = s * (0.12 if value == 1 else 0.085)
    for px, py in pips:
        p = rot(px * s * 0.25, py * s * 0.25)
        c.circle(p, pr, fill="#e8413c" if value == 1 else "#2b2b55")


@painter
def dice_face(w, h, value):
    c = Canvas(w, h)
    c.ellipse((w * 0.15, h * 0.84, w * 0.85, h - 1), fill=(0, 0, 0, 70))
    _die(c, w / 2, h / 2 - 1, w * 0.8, value)
    return c.final()


@painter
def dice_roll(w, h, frame):
    """A tumbling die: each frame turned further, with a different face and a motion trail."""
    c = Canvas(w, h)
    angle = frame * 37 % 90 - 45
    lift = abs(math.sin(frame * math.pi / 4)) * 5
    face = [3, 5, 2, 6, 4, 1, 5, 2][frame]
    for k, alpha in ((2, 40), (1, 80)):
        ghost = Canvas(w, h)
        _die(ghost, w / 2 - k * 4, h / 2 - lift + k * 2, w * 0.66, face, angle - k * 18)
        g = ghost.img
        g.putalpha(g.getchannel("A").point(lambda v, a=alpha: v * a // 255))
        c.over(g)
    _die(c, w / 2, h / 2 - lift, w * 0.7, face, angle)
    return c.final()


@painter
def tap_hint(w, h, frame):
    """A pulsing ring and a pointing hand around the dice button, inviting a tap."""
    c = Canvas(w, h)
    k = [0.0, 0.5, 1.0][frame]
    inset = 6 - k * 5
    c.rrect((inset, inset, w - inset, h - inset), 26, outline=(255, 242, 100, int(230 - 120 * k)), width=3 + k * 2)
    hx, hy = w * 0.78, h * 0.72 - k * 4
    c.ellipse((hx - 9, hy - 6, hx + 9, hy + 12), fill="#ffe0c2", outline=OUTLINE, width=1.5)
    c.rrect((hx - 4, hy - 20, hx + 3, hy + 2), 3, fill="#ffe0c2", outline=OUTLINE, width=1.5)
    return c.final()


@painter
def piece(w, h, color, label, empty=False, dead=False):
    """A round-headed pawn standing on its base; its feet are the bottom edge of the picture."""
    c = Canvas(w, h)
    cx = w / 2
    base_h = h * 0.18
    if empty:
        c.ellipse((w * 0.1, h - base_h - 2, w * 0.9, h - 1), outline=(255, 255, 255, 150), width=2)
        c.circle((cx, h * 0.3), w * 0.26, outline=(255, 255, 255, 150), width=2)
        c.poly([(cx - w * 0.3, h - base_h), (cx + w * 0.3, h - base_h), (cx + w * 0.12, h * 0.5),
                (cx - w * 0.12, h * 0.5)], outline=(255, 255, 255, 150), width=2)
        return c.final()
    body = shade(color, 0.85) if not dead else "#9a9a9a"
    edge = max(1.2, w * 0.045)
    c.ellipse((w * 0.08, h - base_h - 1, w * 0.92, h - 1), fill=shade(body, 0.5))
    c.ellipse((w * 0.08 + edge, h - base_h - 1 + edge, w * 0.92 - edge, h - 1 - edge * 1.6),
              top=shade(body, 1.2), bottom=body)
    cone = [(cx - w * 0.32, h - base_h * 0.55), (cx + w * 0.32, h - base_h * 0.55), (cx + w * 0.14, h * 0.42),
            (cx - w * 0.14, h * 0.42)]
    c.poly(cone, fill=shade(body, 0.5), outline=shade(body, 0.5), width=edge * 2)
    c.poly(cone, top=shade(body, 1.25), bottom=body)
    head_r = w * 0.3
    hy = h * 0.32
    c.circle((cx, hy), head_r, fill=shade(body, 0.5))
    c.ellipse((cx - head_r + edge, hy - head_r + edge, cx + head_r - edge, hy + head_r - edge),
              top=shade(body, 1.35), bottom=body)
    c.ellipse((cx - head_r * 0.55, hy - head_r * 0.75, cx + head_r * 0.1, hy - head_r * 0.2),
              fill=(255, 255, 255, 120))
    if dead:
        for dx in (-0.35, 0.35):
            x = cx + dx * head_r
            c.line([(x - 3, hy - 3), (x + 3, hy + 3)], OUTLINE, 1.5)
            c.line([(x + 3, hy - 3), (x - 3, hy + 3)], OUTLINE, 1.5)
    elif label:
        c.text((cx, hy + 1), label, head_r * (1.1 if len(label) == 1 else 0.62), fill="#ffffff", stroke=OUTLINE,
               stroke_w=max(1.0, w * 0.03), max_w=head_r * 1.8)
    return c.final()


@painter
def ghost(w, h, frame, alert):
    """A survival ghost: calm ones pale blue and bobbing, alert ones red with angry brows."""
    c = Canvas(w, h)
    body = "#ff6b6b" if alert else "#cfe6ff"
    bob = [0, -2, -1][frame]
    r = w * 0.44
    cx, cy = w / 2, h * 0.5 + bob
    icons._ghost_shape(c, cx, cy, r, body, eye="#2b2b55" if not alert else "#ffffff")
    if alert:
        for s in (-1, 1):
            c.line([(cx + s * r * 0.48, cy - r * 0.52), (cx + s * r * 0.12, cy - r * 0.35)], OUTLINE, 2)
        c.ellipse((cx - r * 0.15, cy + r * 0.1, cx + r * 0.15, cy + r * 0.35), fill=OUTLINE)
        flame = [(cx - r * 0.2, cy - r * 0.9), (cx, cy - r * (1.15 + 0.05 * frame)), (cx + r * 0.2, cy - r * 0.9)]
        c.poly(flame, fill="#ffb020")
    else:
        c.ellipse((cx - r * 0.12, cy + r * 0.15, cx + r * 0.12, cy + r * 0.3), fill="#7a8db5")
    return c.final()


@painter
def boom(w, h, frame):
    c = Canvas(w, h)
    cx, cy = w / 2, h / 2
    k = [0.55, 0.85, 1.0][frame]
    r = w * 0.48 * k
    c.star((cx, cy), r, r * 0.55, points=10, rot=frame * 9, fill=(255, 90, 30, 230 - frame * 40))
    c.star((cx, cy), r * 0.75, r * 0.4, points=8, rot=frame * 20, fill=(255, 200, 40, 240 - frame * 50))
    c.circle((cx, cy), r * 0.35, fill=(255, 255, 220, 250 - frame * 70))
    if frame == 2:
        for i in range(6):
            a = math.radians(i * 60 + 15)
            c.circle((cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a)), r * 0.12, fill=(90, 80, 80, 150))
    return c.final()


@painter
def sleep(w, h, frame):
    c = Canvas(w, h)
    sizes = [(0.3, 0.72, 12), (0.5, 0.5, 16), (0.72, 0.25, 20)]
    for i, (x, y, s) in enumerate(sizes):
        if i <= frame:
            c.text((w * x, h * y - frame), "Z", s, fill="#ffffff", stroke="#2f6db5", stroke_w=1.5)
    return c.final()


@painter
def shield(w, h):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2, w / 2 - 2
    c.circle((cx, cy), r, fill=(90, 190, 255, 70))
    c.circle((cx, cy), r, outline=(180, 235, 255, 230), width=3)
    c.circle((cx, cy), r - 5, outline=(120, 210, 255, 120), width=1.5)
    c.ellipse((cx - r * 0.6, cy - r * 0.8, cx - r * 0.05, cy - r * 0.35), fill=(255, 255, 255, 130))
    return c.final()


@painter
def item(w, h, kind):
    """One reel picture of the slot machine (the six survival items)."""
    c = Canvas(w, h)
    colors = {"shield": "#2f9be0", "stepback": "#8c5bd8", "cross": "#e8413c", "triple": "#f5b21f",
              "sleep": "#5b6bd8", "ghost": "#3a3a4a"}
    col = colors[kind]
    c.rrect((3, 3, w - 3, h - 3), 16, top=shade(col, 1.45), bottom=shade(col, 1.05))
    c.rrect((3, 3, w - 3, h - 3), 16, outline=shade(col, 0.6), width=3)
    cx, cy = w / 2, h * 0.44
    if kind == "shield":
        pts = [(cx - 24, cy - 22), (cx, cy - 30), (cx + 24, cy - 22), (cx + 20, cy + 8), (cx, cy + 28),
               (cx - 20, cy + 8)]
        c.poly(pts, fill=OUTLINE)
        c.poly([(x * 0.86 + cx * 0.14, y * 0.86 + cy * 0.14) for x, y in pts], top="#bfe8ff", bottom="#2f6db5")
    elif kind == "stepback":
        icons.draw_icon(c, "back", cx, cy, 30, OUTLINE)
        icons.draw_icon(c, "back", cx, cy - 1, 27, "#ffffff")
    elif kind == "cross":
        for dx, dy in ((0, 0), (-22, 0), (22, 0), (0, -22), (0, 22)):
            c.star((cx + dx, cy + dy), 13 if dx or dy else 18, 6 if dx or dy else 8, points=8,
                   fill="#ffb020" if dx or dy else "#ffffff", outline=OUTLINE, width=1.2)
    elif kind == "triple":
        c.text((cx, cy), "x3", 44, fill="#ffffff", stroke=OUTLINE, stroke_w=3)
    elif kind == "sleep":
        c.text((cx - 12, cy + 8), "Z", 28, fill="#ffffff", stroke=OUTLINE, stroke_w=2)
        c.text((cx + 14, cy - 12), "Z", 20, fill="#ffffff", stroke=OUTLINE, stroke_w=2)
    elif kind == "ghost":
        icons._ghost_shape(c, cx, cy + 2, 26, "#ff6b6b", eye="#ffffff")
        c.text((cx + 26, cy - 22), "+", 26, fill="#ffe14d", stroke=OUTLINE, stroke_w=2)
    names = {"shield": "SHIELD", "stepback": "BACK 1", "cross": "BOMB", "triple": "SCORE",
             "sleep": "SLEEP", "ghost": "GHOST"}
    c.text((cx, h - 15), names[kind], 14, fill="#ffffff", stroke=OUTLINE, stroke_w=1.5, max_w=w - 12)
    return c.final()


@painter
def item_box(w, h):
    c = Canvas(w, h)
    c.rrect((1, 3, w - 1, h - 1), 6, fill=OUTLINE)
    c.rrect((3, 5, w - 3, h - 3), 5, top="#ffd86a", bottom="#f08a1f")
    c.rrect((w / 2 - 3, 4, w / 2 + 3, h - 2), 1, fill="#e8413c")
    c.text((w / 2, h / 2 + 2), "?", h * 0.6, fill="#ffffff", stroke=OUTLINE, stroke_w=1.5)
    return c.final()


@painter
def slot_frame(w, h, window):
    """The reel frame: a cabinet with a see-through window of window x window at its centre."""
    c = Canvas(w, h)
    c.shadow((4, 4, w - 4, h - 4), 26, blur=4, alpha=120)
    c.rrect((4, 4, w - 4, h - 4), 26, fill=OUTLINE)
    c.rrect((8, 8, w - 8, h - 8), 22, top="#ff6a5a", bottom="#b8202a")
    for i in range(10):
        a = i / 10
        x = 16 + (w - 32) * a
        c.circle((x + (w - 32) / 20, 17), 4, fill="#ffe14d" if i % 2 else "#ffffff")
        c.circle((x + (w - 32) / 20, h - 17), 4, fill="#ffffff" if i % 2 else "#ffe14d")
    half = window / 2 + 6
    cx, cy = w / 2, h / 2
    c.rrect((cx - half - 4, cy - half - 4, cx + half + 4, cy + half + 4), 14, fill="#ffd23c")
    c.rrect((cx - half, cy - half, cx + half, cy + half), 12, fill=OUTLINE)
    erase(c, (cx - window / 2, cy - window / 2, cx + window / 2, cy + window / 2), 8)
    c.text((cx - half - 30, cy), "?", 30, fill="#ffffff", stroke=OUTLINE, stroke_w=2)
    c.text((cx + half + 30, cy), "?", 30, fill="#ffffff", stroke=OUTLINE, stroke_w=2)
    return c.final()


@painter
def roulette_button(w, h, lit):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2, w / 2 - 2
    c.circle((cx, cy), r, fill=OUTLINE)
    cols = ["#e8413c", "#f5b21f", "#3fb44a", "#3b7fe0", "#8c5bd8", "#ff6fa8"]
    for i in range(6):
        a0, a1 = math.radians(i * 60 - 90), math.radians(i * 60 - 30)
        pts = [(cx, cy)] + [(cx + (r - 3) * math.cos(a0 + (a1 - a0) * k / 6),
                             cy + (r - 3) * math.sin(a0 + (a1 - a0) * k / 6)) for k in range(7)]
        col = cols[i] if lit else mix(cols[i], "#9a9a9a", 0.7)
        c.poly(pts, fill=shade(col, 1.15) if lit else col)
    c.circle((cx, cy), r * 0.3, fill="#ffffff", outline=OUTLINE, width=2)
    if lit:
        c.circle((cx, cy), r, outline="#fff36a", width=3)
    return c.final()


@painter
def roulette_bg(w, h):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2, w / 2 - 3
    c.shadow((cx - r, cy - r, cx + r, cy + r), r, blur=4, alpha=120)
    c.circle((cx, cy), r, fill=OUTLINE)
    c.circle((cx, cy), r - 4, top="#ffd86a", bottom="#e08a1f")
    cols = ["#e8413c", "#3b7fe0", "#3fb44a", "#8c5bd8", "#f5b21f", "#ff6fa8"]
    for i in range(6):
        a0, a1 = math.radians(i * 60 - 120), math.radians(i * 60 - 60)
        pts = [(cx, cy)] + [(cx + (r - 14) * math.cos(a0 + (a1 - a0) * k / 10),
                             cy + (r - 14) * math.sin(a0 + (a1 - a0) * k / 10)) for k in range(11)]
        c.poly(pts, fill=shade(cols[i], 1.1), outline=OUTLINE, width=1.5)
    for i in range(24):
        a = math.radians(i * 15)
        c.circle((cx + (r - 7) * math.cos(a), cy + (r - 7) * math.sin(a)), 2.5, fill="#ffffff")
    c.circle((cx, cy), 34, fill=OUTLINE)
    c.circle((cx, cy), 30, top="#ffffff", bottom="#d9d9d9")
    c.text((cx, cy), "?", 34, fill="#e8413c", stroke=OUTLINE, stroke_w=2)
    return c.final()


@painter
def roulette_select(w, h):
    """The roulette selector: a bright ring with a pointer to the rim (upwards when not turned)."""
    c = Canvas(w, h)
    cx, cy = w / 2, h * 0.58
    r = w * 0.44
    c.poly([(cx - 12, cy - r + 4), (cx, 2), (cx + 12, cy - r + 4)], fill="#ffffff", outline=OUTLINE, width=1.5)
    c.circle((cx, cy), r, outline="#ffffff", width=7)
    c.circle((cx, cy), r, outline="#fff36a", width=4)
    return c.final()


@painter
def number_disc(w, h, value):
    c = Canvas(w, h)
    cx, cy, r = w / 2, h / 2, w / 2 - 2
    c.circle((cx, cy), r, fill=OUTLINE)
    c.circle((cx, cy), r - 2.5, top="#ffffff", bottom="#e6e6e6")
    c.text((cx, cy + 1), str(value), r * 1.25, fill="#e8413c" if value == 6 else "#2b2b55",
           stroke="#ffffff", stroke_w=1)
    return c.final()


def _wood_panel(c, b, radius):
    x0, y0, x1, y1 = b
    c.shadow(b, radius, blur=4, alpha=110)
    c.rrect(b, radius, fill=WOOD_DARK)
    c.rrect((x0 + 5, y0 + 5, x1 - 5, y1 - 5), radius - 4, top="#e0a566", bottom=WOOD)
    for k in range(int(y0) + 14, int(y1) - 8, 11):
        c.line([(x0 + 12, k), (x1 - 12, k + 2)], (120, 70, 30, 40), 1.5, round_caps=False)
    c.rrect((x0 + 12, y0 + 12, x1 - 12, y1 - 12), radius - 8, fill=CREAM)
    c.rrect((x0 + 12, y0 + 12, x1 - 12, y1 - 12), radius - 8, outline=shade(WOOD, 0.8), width=2)


@painter
def select_panel(w, h):
    c = Canvas(w, h)
    _wood_panel(c, (2, 2, w - 2, h - 2), 24)
    return c.final()


@painter
def result_panel(w, h):
    """The win and loss counters' panel, centred on the result screen's brown bar (380 x 90, from
    48 below to 42 above the panel's centre): opaque and larger than the bar, its rounded corners
    outside the bar's square ones, so none of the bar shows around it."""
    c = Canvas(w, h)
    c.rrect((1, 1, w - 1, h - 1), 16, fill="#fff6df")
    c.rrect((1, 1, w - 1, h - 1), 16, outline=WOOD_DARK, width=3)
    c.line([(w / 2, 14), (w / 2, h - 14)], shade(WOOD, 0.8), 2)
    # The counters stand on their lower edge at 32 units below the panel centre, so the words go
    # into the upper half.
    for x, t, col in ((w * 0.26, "WIN", "#3fb44a"), (w * 0.76, "LOSE", "#e8413c")):
        c.text((x, h / 2 - 26), t, 20, fill=col, stroke=OUTLINE, stroke_w=1.5)
    return c.final()


@painter
def tag_panel(w, h):
    c = Canvas(w, h)
    c.rrect((1, 1, w - 1, h - 1), h / 2, fill=(40, 24, 10, 220))
    c.rrect((1, 1, w - 1, h - 1), h / 2, outline="#ffe0a8", width=1.5)
    return c.final()


@painter
def tip(w, h):
    """How survival is played, shown on the first five survival matches."""
    c = Canvas(w, h)
    _wood_panel(c, (2, 2, w - 2, h - 2), 28)
    c.text((w / 2, 46), "SURVIVAL", 34, fill="#e8413c", stroke=OUTLINE, stroke_w=2)
    # The sentences beside the four pictures are the game's own labels, in the player's language:
    # each row's text box runs from x 96 to w - 24, 62 high around y + 15.
    y = 100
    for kind in ("ghost", "box", "roulette", "star"):
        cx = 58
        if kind == "ghost":
            icons._ghost_shape(c, cx, y + 14, 22, "#ff6b6b", eye="#ffffff")
        elif kind == "box":
            c.paste(_canvas_of(item_box(40, 40)), (cx - 20, y - 6))
        elif kind == "roulette":
            c.paste(_canvas_of(roulette_button(44, 44, True)), (cx - 22, y - 8))
        else:
            c.star((cx, y + 14), 22, 10, fill="#f5b21f", outline=OUTLINE, width=1.5)
        y += 66
    return c.final()


def _canvas_of(img):
    cv = Canvas(img.width, img.height, ss=1)
    cv.img = img
    return cv


@painter
def ribbon(w, h, text):
    c = Canvas(w, h)
    col = "#e8413c"
    c.poly([(0, h * 0.3), (26, h * 0.3), (26, h - 4), (14, h * 0.72), (0, h - 4)], fill=shade(col, 0.6))
    c.poly([(w, h * 0.3), (w - 26, h * 0.3), (w - 26, h - 4), (w - 14, h * 0.72), (w, h - 4)],
           fill=shade(col, 0.6))
    c.rrect((16, 2, w - 16, h - 10), 8, fill=OUTLINE)
    c.rrect((18, 4, w - 18, h - 12), 7, top=shade(col, 1.3), bottom=col)
    word_text(c, (w / 2, (h - 8) / 2), text, h * 0.44, "#ffffff", w - 56)
    return c.final()


@painter
def title(w, h):
    """The game's title lettering: chunky coloured letters on a wooden sign."""
    c = Canvas(w, h)
    _wood_panel(c, (6, 8, w - 6, h - 6), 28)
    letters = "TORVANEL"
    cols = ["#e8413c", "#f59a1f", "#f5c21f", "#3fb44a", "#1fb6c9", "#3b7fe0", "#8c5bd8", "#ff6fa8"]
    # The letters stand by their ink (outline included), one even gap of at least 3 between every
    # two: spaced by a fixed step, a narrow L would stand apart from the E before it. Each letter's
    # ink is measured as drawn.
    def ink(ch, size):
        probe = Canvas(w, h)
        probe.text((w / 4, h / 2), ch, size, fill="#000000", stroke=OUTLINE, stroke_w=3, anchor="lm")
        left, _, right, _ = probe.img.getchannel("A").getbbox()
        return left / probe.ss - w / 4, (right - left) / probe.ss

    size = min(h * 0.44, (w - 44) / len(letters) * 1.4)
    while True:
        inks = [ink(ch, size) for ch in letters]
        gap = (w - 44 - sum(width for _, width in inks)) / (len(letters) - 1)
        if gap >= 3 or size < 20:
            break
        size -= 0.5
    x = 22
    for i, ch in enumerate(letters):
        y = h / 2 + (4 if i % 2 else -4)
        c.text((x - inks[i][0], y), ch, size, fill=cols[i], stroke=OUTLINE, stroke_w=3, anchor="lm")
        x += inks[i][1] + gap
    return c.final()


@painter
def logo(w, h):
    c = Canvas(w, h)
    cx = w / 2
    _die(c, cx - 90, h * 0.42, 58, 5, angle=-12)
    c.text((cx + 38, h * 0.38), "TORVANEL", 34, fill="#3b7fe0", stroke="#1d3d70", stroke_w=1.5, max_w=w - 96)
    c.text((cx + 38, h * 0.66), "GAMES", 22, fill="#e8413c", stroke="#70201d", stroke_w=1)
    return c.final()


@painter
def bottom_bar(w, h):
    c = Canvas(w, h)
    c.gradient((0, 4, w, h), "#7a4a22", "#4e2c10")
    c.rrect((0, 0, w, 5), 0, fill="#ffcf7a")
    return c.final()


@painter
def sidebar(w, h):
    c = Canvas(w, h)
    c.rrect((0, 0, w + 30, h), 30, fill=(30, 40, 70, 240))
    c.rrect((4, 4, w + 30, h - 4), 26, top=(70, 110, 180, 245), bottom=(30, 50, 100, 245))
    c.text((w * 0.44, 44), "ONLINE", 30, fill="#ffe14d", stroke=OUTLINE, stroke_w=2)
    # The quick-match area: the whole panel starts a match, this badge says so.
    c.rrect((w * 0.1, 84, w * 0.9, 150), 18, fill=OUTLINE)
    c.rrect((w * 0.1 + 3, 87, w * 0.9 - 3, 147), 15, top="#7be07f", bottom="#2f9a3a")
    icons.draw_icon(c, "people", w * 0.22, 117, 20, "#ffffff")
    c.text((w * 0.58, 117), "QUICK MATCH", 22, fill="#ffffff", stroke=OUTLINE, stroke_w=1.5, max_w=w * 0.55)
    return c.final()


@painter
def menu_bg(w, h):
    c = Canvas(w, h, ss=1)
    c.gradient((0, 0, w, h), "#6cc4ff", "#d9f3ff")
    lay = c.layer()
    d = ImageDraw.Draw(lay)
    for x, y, s in ((70, 120, 1.0), (360, 70, 1.3), (300, 230, 0.8), (40, 330, 0.7), (420, 380, 0.9)):
        for dx, dy, r in ((0, 0, 28), (30, 6, 22), (-28, 8, 20), (12, -14, 20)):
            d.ellipse((x + dx * s - r * s, y + dy * s - r * s, x + dx * s + r * s, y + dy * s + r * s),
                      fill=(255, 255, 255, 200))
    c.over(lay)
    hills = c.layer()
    d = ImageDraw.Draw(hills)
    d.ellipse((-200, h - 260, 360, h + 200), fill=rgba("#7fd36b"))
    d.ellipse((160, h - 220, 700, h + 220), fill=rgba("#5fbf55"))
    d.rectangle((0, h - 90, w, h), fill=rgba("#4fae48"))
    c.over(hills)
    return c.final()


@painter
def agree_board(w, h):
    c = Canvas(w, h)
    _wood_panel(c, (2, 2, w - 2, h - 2), 30)
    c.text((w / 2, 48), "약관 동의", 30, fill="#4a2c12", font_path=FONT_KO, stroke="#ffffff", stroke_w=1)
    return c.final()


@painter
def agree_inboard(w, h):
    c = Canvas(w, h)
    # The picture is centred on the screen, so its lowest part lies where the OK button stands
    # (0.27 H, its top edge 248 units up); the panel ends above it and leaves that part clear.
    bottom = h - 1 - 46
    c.rrect((1, 1, w - 1, bottom), 14, fill="#ffffff")
    c.rrect((1, 1, w - 1, bottom), 14, outline="#c8a070", width=2)
    # The two check-box rows cover the middle of this panel (96 to 268 units from its top), so
    # the words go above and below them.
    for y, t in ((34, "게임을 시작하기 전에 아래 약관을"), (64, "확인하고 동의해 주세요."),
                 (306, "[보기]를 누르면 전체 내용을 볼 수 있습니다.")):
        c.text((w / 2, y), t, 18, fill="#4a2c12", font_path=FONT_KO_REGULAR, max_w=w - 30)
    return c.final()


@painter
def check_row(w, h, text):
    c = Canvas(w, h)
    c.rrect((1, 1, w - 1, h - 1), 12, fill="#fff6df")
    c.rrect((1, 1, w - 1, h - 1), 12, outline="#c8a070", width=2)
    c.rrect((12, h / 2 - 15, 42, h / 2 + 15), 6, fill="#ffffff")
    c.rrect((12, h / 2 - 15, 42, h / 2 + 15), 6, outline=OUTLINE, width=2)
    c.text((54, h / 2), text, 17, fill="#4a2c12", font_path=FONT_KO, anchor="lm", max_w=w - 64)
    return c.final()


@painter
def particle(w, h, kind):
    c = Canvas(w, h, ss=1)
    lay = Image.new("RGBA", (w, h), (255, 255, 255, 0))
    if kind == "soft":
        for i in range(w // 2, 0, -1):
            a = int(255 * (1 - i / (w / 2)) ** 1.6)
            ImageDraw.Draw(lay).ellipse((w / 2 - i, h / 2 - i, w / 2 + i, h / 2 + i), fill=(255, 255, 255, a))
        c.img = lay
        return c.final()
    if kind == "flame":
        for i in range(w // 2, 0, -1):
            a = int(255 * (1 - i / (w / 2)) ** 0.9)
            ImageDraw.Draw(lay).ellipse((w / 2 - i * 0.8, h / 2 - i * 1.1, w / 2 + i * 0.8, h / 2 + i * 0.9),
                                        fill=(255, 255, 255, a))
        c.img = lay.filter(ImageFilter.GaussianBlur(1.2))
        return c.final()
    s = Canvas(w, h)
    s.star((w / 2, h / 2), w * 0.48, w * 0.2, fill="#ffffff")
    s.circle((w / 2, h / 2), w * 0.16, fill="#ffffff")
    return s.final()


@painter
def flag(w, h, design):
    from flag_painter import paint_flag
    return paint_flag(w, h, design)


@painter
def board(w, h):
    from board_painter import paint_board
    return paint_board(w, h)
