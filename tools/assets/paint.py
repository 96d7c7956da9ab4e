"""Small drawing kit over PIL: supersampled canvases, gradients, rounded shapes, outlined words.

Everything is drawn at SS times the final size and scaled down once, which gives smooth edges
without relying on PIL's (absent) anti-aliased primitives.
"""
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 3
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_CJK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"

_fonts = {}


def font(size, path=FONT_BOLD):
    key = (path, size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, size)
    return _fonts[key]


def rgba(c, a=None):
    if isinstance(c, str):
        c = c.lstrip("#")
        c = tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) + ((int(c[6:8], 16),) if len(c) == 8 else ())
    if len(c) == 3:
        c = tuple(c) + (255,)
    if a is not None:
        c = tuple(c[:3]) + (a,)
    return tuple(int(v) for v in c)


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def shade(c, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    c = rgba(c)
    if f <= 1:
        return (int(c[0] * f), int(c[1] * f), int(c[2] * f), c[3])
    t = min(1.0, f - 1)
    return mix(c, (255, 255, 255, c[3]), t)


class Canvas:
    """A transparent picture of w x h final pixels; coordinates are final pixels, y down."""

    def __init__(self, w, h, ss=SS, background=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), rgba(background))

    # -- coordinate helpers
    def s(self, v):
        return int(round(v * self.ss))

    def box(self, b):
        return [self.s(b[0]), self.s(b[1]), self.s(b[2]) - 1, self.s(b[3]) - 1]

    def pts(self, points):
        return [(p[0] * self.ss, p[1] * self.ss) for p in points]

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def over(self, layer):
        self.img = Image.alpha_composite(self.img, layer)

    # -- fills
    def gradient(self, b, top, bottom, mask=None, horizontal=False):
        x0, y0, x1, y1 = [self.s(v) for v in b]
        w, h = max(1, x1 - x0), max(1, y1 - y0)
        n = w if horizontal else h
        strip = Image.new("RGBA", (n, 1) if horizontal else (1, n))
        for i in range(n):
            c = mix(top, bottom, i / max(1, n - 1))
            strip.putpixel((i, 0) if horizontal else (0, i), c)
        grad = strip.resize((w, h), Image.NEAREST)
        lay = self.layer()
        if mask is None:
            mask = Image.new("L", (w, h), 255)
        else:
            mask = mask.crop((x0, y0, x0 + w, y0 + h))
        lay.paste(grad, (x0, y0), mask)
        self.over(lay)

    def shape_mask(self, kind, b, radius=0, points=None):
        m = Image.new("L", self.img.size, 0)
        d = ImageDraw.Draw(m)
        if kind == "rrect":
            d.rounded_rectangle(self.box(b), radius=self.s(radius), fill=255)
        elif kind == "ellipse":
            d.ellipse(self.box(b), fill=255)
        elif kind == "poly":
            d.polygon(self.pts(points), fill=255)
        return m

    def rrect(self, b, radius, fill=None, top=None, bottom=None, outline=None, width=0):
        if top is not None:
            self.gradient(b, top, bottom, self.shape_mask("rrect", b, radius))
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        d.rounded_rectangle(self.box(b), radius=self.s(radius), fill=rgba(fill) if fill else None,
                            outline=rgba(outline) if outline else None, width=self.s(width))
        self.over(lay)

    def ellipse(self, b, fill=None, top=None, bottom=None, outline=None, width=0):
        if top is not None:
            self.gradient(b, top, bottom, self.shape_mask("ellipse", b))
        lay = self.layer()
        ImageDraw.Draw(lay).ellipse(self.box(b), fill=rgba(fill) if fill else None,
                                    outline=rgba(outline) if outline else None, width=self.s(width))
        self.over(lay)

    def circle(self, c, r, **kw):
        self.ellipse((c[0] - r, c[1] - r, c[0] + r, c[1] + r), **kw)

    def poly(self, points, fill=None, outline=None, width=0, top=None, bottom=None):
        if top is not None:
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            self.gradient((min(xs), min(ys), max(xs), max(ys)), top, bottom,
                          self.shape_mask("poly", None, points=points))
            fill = None
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        if fill:
            d.polygon(self.pts(points), fill=rgba(fill))
        if outline:
            pp = self.pts(points)
            d.line(pp + [pp[0]], fill=rgba(outline), width=self.s(width), joint="curve")
        self.over(lay)

    def line(self, points, color, width, round_caps=True):
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        pp = self.pts(points)
        d.line(pp, fill=rgba(color), width=max(1, self.s(width)), joint="curve")
        if round_caps:
            r = self.s(width) / 2
            for p in (pp[0], pp[-1]):
                d.ellipse([p[0] - r, p[1] - r, p[0] + r, p[1] + r], fill=rgba(color))
        self.over(lay)

    def shadow(self, b, radius, offset=(0, 3), blur=3, alpha=90):
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        ob = (b[0] + offset[0], b[1] + offset[1], b[2] + offset[0], b[3] + offset[1])
        d.rounded_rectangle(self.box(ob), radius=self.s(radius), fill=(0, 0, 0, alpha))
        lay = lay.filter(ImageFilter.GaussianBlur(self.s(blur)))
        self.over(lay)

    def gloss(self, b, radius):
        """A soft white highlight over the upper half of a rounded shape."""
        x0, y0, x1, y1 = b
        hb = (x0 + (x1 - x0) * 0.06, y0 + (y1 - y0) * 0.06, x1 - (x1 - x0) * 0.06, y0 + (y1 - y0) * 0.5)
        self.gradient(hb, (255, 255, 255, 110), (255, 255, 255, 10),
                      self.shape_mask("rrect", hb, max(1, radius * 0.8)))

    # -- words
    def text(self, c, s, size, fill="#ffffff", stroke="#000000", stroke_w=0, font_path=FONT_BOLD,
             anchor="mm", max_w=None):
        f = font(self.s(size), font_path)
        if max_w is not None:
            while size > 6 and f.getlength(s) > self.s(max_w):
                size -= 1
                f = font(self.s(size), font_path)
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        d.text((self.s(c[0]), self.s(c[1])), s, font=f, fill=rgba(fill), anchor=anchor,
               stroke_width=self.s(stroke_w), stroke_fill=rgba(stroke))
        self.over(lay)

    def star(self, c, r_out, r_in, points=5, rot=-90, **kw):
        pts = []
        for i in range(points * 2):
            r = r_out if i % 2 == 0 else r_in
            a = math.radians(rot + i * 180.0 / points)
            pts.append((c[0] + r * math.cos(a), c[1] + r * math.sin(a)))
        self.poly(pts, **kw)

    def tint_grey(self):
        """Desaturated copy (used for looks that the game does not tint itself)."""
        a = self.img.getchannel("A")
        g = self.img.convert("L").convert("RGBA")
        g.putalpha(a)
        self.img = g

    def paste(self, other, at):
        """Pastes another canvas (final-pixel position of its top left corner)."""
        im = other.img if other.ss == self.ss else other.final().resize(
            (other.w * self.ss, other.h * self.ss), Image.LANCZOS)
        lay = self.layer()
        lay.paste(im, (self.s(at[0]), self.s(at[1])))
        self.over(lay)

    def final(self):
        if self.ss == 1:
            return self.img
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def erase(canvas, b, radius=0):
    """Makes a rounded rectangle fully transparent (windows in frames)."""
    m = canvas.shape_mask("rrect", b, radius)
    a = canvas.img.getchannel("A")
    a = ImageChops.subtract(a, m)
    canvas.img.putalpha(a)
