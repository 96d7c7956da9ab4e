"""Small vector icons drawn into a paint.Canvas: centre (cx, cy), radius r, final-pixel units."""
import math

from paint import FONT_BOLD, shade


def _ghost_shape(c, cx, cy, r, body, eye="#2b2b55"):
    top = cy - r
    pts = []
    for i in range(0, 181, 15):  # dome
        a = math.radians(180 + i)
        pts.append((cx + r * 0.8 * math.cos(a), cy - r * 0.1 + r * 0.8 * math.sin(a)))
    waves = 4
    for i in range(waves * 2 + 1):  # wavy hem, right to left
        x = cx + r * 0.8 - i * (1.6 * r / (waves * 2))
        y = cy + r * (0.85 if i % 2 == 0 else 0.62)
        pts.append((x, y))
    c.poly(pts, fill=body, outline=shade(body, 0.55), width=max(1, r * 0.08))
    del top
    for dx in (-0.3, 0.3):
        c.ellipse((cx + dx * r - r * 0.13, cy - r * 0.35, cx + dx * r + r * 0.13, cy - r * 0.02), fill=eye)


def draw_icon(c, kind, cx, cy, r, color="#ffffff"):
    w = max(1.0, r * 0.22)
    if kind == "pause":
        for dx in (-0.35, 0.35):
            c.rrect((cx + dx * r - r * 0.16, cy - r * 0.55, cx + dx * r + r * 0.16, cy + r * 0.55), r * 0.08,
                    fill=color)
    elif kind == "play":
        c.poly([(cx - r * 0.4, cy - r * 0.55), (cx + r * 0.6, cy), (cx - r * 0.4, cy + r * 0.55)], fill=color)
    elif kind == "share":
        pts = [(cx + r * 0.45, cy - r * 0.5), (cx - r * 0.45, cy), (cx + r * 0.45, cy + r * 0.5)]
        c.line(pts, color, w * 0.8)
        for p in pts:
            c.circle(p, r * 0.24, fill=color)
    elif kind == "back":
        c.line([(cx + r * 0.5, cy), (cx - r * 0.45, cy)], color, w * 1.2)
        c.line([(cx - r * 0.05, cy - r * 0.45), (cx - r * 0.5, cy), (cx - r * 0.05, cy + r * 0.45)], color,
               w * 1.2)
    elif kind == "cross":
        c.line([(cx - r * 0.45, cy - r * 0.45), (cx + r * 0.45, cy + r * 0.45)], color, w * 1.3)
        c.line([(cx + r * 0.45, cy - r * 0.45), (cx - r * 0.45, cy + r * 0.45)], color, w * 1.3)
    elif kind == "gear":
        c.star((cx, cy), r * 0.75, r * 0.55, points=8, rot=0, fill=color)
        c.circle((cx, cy), r * 0.55, fill=color)
        c.circle((cx, cy), r * 0.24, fill=shade(color, 0.0) if color != "#ffffff" else "#3b7fe0")
    elif kind == "thumb":
        c.rrect((cx - r * 0.6, cy - r * 0.05, cx - r * 0.3, cy + r * 0.6), r * 0.06, fill=color)
        c.poly([(cx - r * 0.22, cy - r * 0.05), (cx + r * 0.02, cy - r * 0.65), (cx + r * 0.2, cy - r * 0.6),
                (cx + r * 0.12, cy - r * 0.15), (cx + r * 0.6, cy - r * 0.15), (cx + r * 0.5, cy + r * 0.6),
                (cx - r * 0.22, cy + r * 0.6)], fill=color)
    elif kind == "pad":
        c.rrect((cx - r * 0.75, cy - r * 0.38, cx + r * 0.75, cy + r * 0.42), r * 0.35, fill=color)
        dark = "#2fa36b"
        c.rrect((cx - r * 0.52, cy - r * 0.06, cx - r * 0.18, cy + r * 0.06), 1, fill=dark)
        c.rrect((cx - r * 0.41, cy - r * 0.17, cx - r * 0.29, cy + r * 0.17), 1, fill=dark)
        c.circle((cx + r * 0.3, cy - r * 0.08), r * 0.09, fill=dark)
        c.circle((cx + r * 0.48, cy + r * 0.1), r * 0.09, fill=dark)
    elif kind == "grid":
        s = r * 0.34
        for i in (-1, 1):
            for j in (-1, 1):
                x, y = cx + i * s * 0.6, cy + j * s * 0.6
                c.rrect((x - s * 0.5, y - s * 0.5, x + s * 0.5, y + s * 0.5), s * 0.2, fill=color)
    elif kind == "speaker":
        c.poly([(cx - r * 0.6, cy - r * 0.2), (cx - r * 0.3, cy - r * 0.2), (cx + r * 0.05, cy - r * 0.55),
                (cx + r * 0.05, cy + r * 0.55), (cx - r * 0.3, cy + r * 0.2), (cx - r * 0.6, cy + r * 0.2)],
               fill=color)
        for k in (0.35, 0.6):
            pts = [(cx + r * 0.1 + r * k * math.cos(math.radians(a)), cy + r * k * math.sin(math.radians(a)))
                   for a in range(-45, 46, 9)]
            c.line(pts, color, w * 0.6)
    elif kind == "mute":
        draw_icon(c, "speaker", cx - r * 0.1, cy, r * 0.9, color)
        c.line([(cx + r * 0.2, cy - r * 0.3), (cx + r * 0.75, cy + r * 0.3)], "#e8413c", w)
        c.line([(cx + r * 0.75, cy - r * 0.3), (cx + r * 0.2, cy + r * 0.3)], "#e8413c", w)
    elif kind == "star":
        c.star((cx, cy), r * 0.7, r * 0.3, fill=color)
    elif kind == "lock":
        c.rrect((cx - r * 0.5, cy - r * 0.05, cx + r * 0.5, cy + r * 0.6), r * 0.1, fill=color)
        pts = [(cx + r * 0.3 * math.cos(math.radians(a)), cy - r * 0.1 + r * 0.35 * math.sin(math.radians(a)))
               for a in range(180, 361, 15)]
        c.line(pts, color, w * 0.8)
    elif kind == "trophy":
        c.poly([(cx - r * 0.5, cy - r * 0.6), (cx + r * 0.5, cy - r * 0.6), (cx + r * 0.3, cy + r * 0.05),
                (cx - r * 0.3, cy + r * 0.05)], fill=color)
        c.rrect((cx - r * 0.08, cy, cx + r * 0.08, cy + r * 0.4), 1, fill=color)
        c.rrect((cx - r * 0.38, cy + r * 0.38, cx + r * 0.38, cy + r * 0.58), r * 0.05, fill=color)
    elif kind == "crown":
        c.poly([(cx - r * 0.6, cy + r * 0.45), (cx - r * 0.65, cy - r * 0.35), (cx - r * 0.3, cy),
                (cx, cy - r * 0.55), (cx + r * 0.3, cy), (cx + r * 0.65, cy - r * 0.35), (cx + r * 0.6, cy + r * 0.45)],
               fill=color)
    elif kind == "robot":
        c.rrect((cx - r * 0.55, cy - r * 0.4, cx + r * 0.55, cy + r * 0.5), r * 0.2, fill=color)
        c.line([(cx, cy - r * 0.4), (cx, cy - r * 0.7)], color, w * 0.6)
        c.circle((cx, cy - r * 0.75), r * 0.1, fill=color)
        for dx in (-0.25, 0.25):
            c.circle((cx + dx * r, cy), r * 0.12, fill="#2b2b55")
        c.rrect((cx - r * 0.25, cy + r * 0.22, cx + r * 0.25, cy + r * 0.32), 1, fill="#2b2b55")
    elif kind == "people":
        for dx, s in ((-0.32, 0.8), (0.32, 0.8), (0.0, 1.0)):
            x = cx + dx * r
            c.circle((x, cy - r * 0.25 * s), r * 0.2 * s, fill=color, outline="#2b2b55", width=1)
            c.ellipse((x - r * 0.33 * s, cy + r * 0.05, x + r * 0.33 * s, cy + r * 0.75 * s), fill=color,
                      outline="#2b2b55", width=1)
    elif kind == "ghost":
        _ghost_shape(c, cx, cy, r * 0.85, color)
    else:
        c.text((cx, cy), "?", r * 1.2, fill=color, font_path=FONT_BOLD)
