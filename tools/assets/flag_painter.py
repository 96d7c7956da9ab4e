"""Paints a flag design from flags.py into a small rounded picture with a thin dark edge."""
import math

from PIL import Image, ImageDraw

from paint import rgba

SS = 4


def _star(d, cx, cy, r, color):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.4
        a = math.radians(-90 + i * 36)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    d.polygon(pts, fill=rgba(color))


def _paint(img, design):
    W, H = img.size
    d = ImageDraw.Draw(img)
    for step in design:
        kind = step[0]
        if kind == "h":
            n = len(step[1])
            for i, col in enumerate(step[1]):
                d.rectangle((0, H * i / n, W, H * (i + 1) / n), fill=rgba(col))
        elif kind == "hw":
            total = sum(wt for _, wt in step[1])
            y = 0.0
            for col, wt in step[1]:
                d.rectangle((0, y, W, y + H * wt / total), fill=rgba(col))
                y += H * wt / total
        elif kind == "v":
            n = len(step[1])
            for i, col in enumerate(step[1]):
                d.rectangle((W * i / n, 0, W * (i + 1) / n, H), fill=rgba(col))
        elif kind == "disc":
            _, col, cx, cy, r = step
            d.ellipse((W * cx - H * r, H * cy - H * r, W * cx + H * r, H * cy + H * r), fill=rgba(col))
        elif kind == "star":
            _, col, cx, cy, r = step
            _star(d, W * cx, H * cy, H * r, col)
        elif kind == "crescent":
            _, col, cx, cy, r = step
            bg = img.getpixel((int(W * cx + H * r * 0.35), int(H * cy)))
            d.ellipse((W * cx - H * r, H * cy - H * r, W * cx + H * r, H * cy + H * r), fill=rgba(col))
            o = H * r * 0.3
            d.ellipse((W * cx - H * r * 0.8 + o, H * cy - H * r * 0.8, W * cx + H * r * 0.8 + o, H * cy + H * r * 0.8),
                      fill=bg)
        elif kind == "nordic":
            _, col, t = step
            d.rectangle((0, H * (0.5 - t / 2), W, H * (0.5 + t / 2)), fill=rgba(col))
            x = W * 0.36
            d.rectangle((x - H * t / 2, 0, x + H * t / 2, H), fill=rgba(col))
        elif kind == "cross":
            _, col, t = step
            if t <= 0:
                continue
            d.rectangle((0, H * (0.5 - t / 2), W, H * (0.5 + t / 2)), fill=rgba(col))
            d.rectangle((W / 2 - H * t / 2, 0, W / 2 + H * t / 2, H), fill=rgba(col))
        elif kind == "saltire":
            _, col, t = step
            d.line((0, 0, W, H), fill=rgba(col), width=int(H * t))
            d.line((0, H, W, 0), fill=rgba(col), width=int(H * t))
        elif kind == "tri":
            _, col, depth = step
            d.polygon([(0, 0), (W * depth, H / 2), (0, H)], fill=rgba(col))
        elif kind == "canton":
            # Another flag's design in the upper hoist quarter.
            from flags import FLAGS
            _, code = step
            sub = Image.new("RGBA", (W // 2, H // 2), rgba("#d9d9d9"))
            _paint(sub, FLAGS[code])
            img.paste(sub, (0, 0))
            d = ImageDraw.Draw(img)
        elif kind == "taegeuk":
            # Red above, blue below, the two halves swirling into each other.
            _, top, bottom, cx, cy, r = step
            x, y, rr = W * cx, H * cy, H * r
            d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=rgba(top))
            d.pieslice((x - rr, y - rr, x + rr, y + rr), 0, 180, fill=rgba(bottom))
            d.ellipse((x - rr, y - rr / 2, x, y + rr / 2), fill=rgba(top))
            d.ellipse((x, y - rr / 2, x + rr, y + rr / 2), fill=rgba(bottom))
        elif kind == "bars":
            # Short parallel bars across the line from the centre towards (cx, cy).
            _, col, cx, cy, length, count = step
            x, y = W * cx, H * cy
            ang = math.atan2(y - H / 2, x - W / 2)
            ux, uy = math.cos(ang), math.sin(ang)  # along the line to the centre
            vx, vy = -uy, ux  # across it
            half, thick, gap = H * length / 2, H * 0.017, H * 0.062
            for i in range(count):
                o = (i - (count - 1) / 2) * gap
                bx, by = x + ux * o, y + uy * o
                d.polygon([(bx + vx * half + ux * thick, by + vy * half + uy * thick),
                           (bx - vx * half + ux * thick, by - vy * half + uy * thick),
                           (bx - vx * half - ux * thick, by - vy * half - uy * thick),
                           (bx + vx * half - ux * thick, by + vy * half - uy * thick)], fill=rgba(col))
        elif kind == "rect":
            _, col, x0, y0, x1, y1 = step
            d.rectangle((W * x0, H * y0, W * x1, H * y1), fill=rgba(col))


def paint_flag(w, h, design):
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    inner = Image.new("RGBA", img.size, rgba("#d9d9d9"))
    if design:
        _paint(inner, design)
    else:
        # No known nation: a neutral grey flag with a question mark.
        d = ImageDraw.Draw(inner)
        d.rectangle((0, 0, w * SS, h * SS), fill=rgba("#c8c8c8"))
        from paint import font
        d.text((w * SS / 2, h * SS / 2), "?", font=font(int(h * SS * 0.7)), fill=rgba("#ffffff"), anchor="mm")
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=SS * 4, fill=255)
    img.paste(inner, (0, 0), mask)
    ImageDraw.Draw(img).rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=SS * 4,
                                          outline=(40, 30, 20, 200), width=SS)
    return img.resize((w, h), Image.LANCZOS)
