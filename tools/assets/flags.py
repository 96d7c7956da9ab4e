"""Simplified national flags, keyed by ISO 3166 alpha-2 code (lower case).

A design is a list of drawing steps on a unit rectangle (x right, y down, both 0..1):
  ("h", colours)                 equal horizontal stripes, top first
  ("hw", [(colour, weight)...])  weighted horizontal stripes
  ("v", colours)                 equal vertical stripes, hoist first
  ("disc", colour, cx, cy, r)    a disc (r as a fraction of the height)
  ("star", colour, cx, cy, r)    a five-pointed star
  ("nordic", colour, width)      a cross shifted towards the hoist
  ("cross", colour, width)       a centred cross
  ("saltire", colour, width)     a diagonal cross
  ("tri", colour, depth)         a triangle from the hoist
  ("rect", colour, x0, y0, x1, y1)
  ("crescent", colour, cx, cy, r)
  ("canton", code)               another flag's design in the upper hoist quarter
  ("taegeuk", top colour, bottom colour, cx, cy, r)
  ("bars", colour, cx, cy, length, count)  parallel bars at (cx, cy), across the line to the centre
"""

RED, WHITE, BLUE, GREEN = "#d52b1e", "#ffffff", "#0a3a8c", "#138a36"
YELLOW, BLACK, SKY, ORANGE = "#ffcc00", "#111111", "#6cace4", "#ff8200"

FLAGS = {
    # the main countries of the game's 16 languages
    "us": [("h", [RED, WHITE] * 6 + [RED]), ("rect", BLUE, 0, 0, 0.42, 0.54),
           ("star", WHITE, 0.21, 0.27, 0.14)],
    "gb": [("h", [BLUE]), ("saltire", WHITE, 0.2), ("saltire", RED, 0.07), ("cross", WHITE, 0.28),
           ("cross", RED, 0.16)],
    "kr": [("h", [WHITE]), ("taegeuk", "#cd2e3a", "#0047a0", 0.5, 0.5, 0.25),
           ("bars", BLACK, 0.2, 0.22, 0.2, 3), ("bars", BLACK, 0.8, 0.78, 0.2, 3),
           ("bars", BLACK, 0.8, 0.22, 0.2, 3), ("bars", BLACK, 0.2, 0.78, 0.2, 3)],
    "jp": [("h", [WHITE]), ("disc", "#bc002d", 0.5, 0.5, 0.3)],
    "tw": [("h", [RED]), ("rect", BLUE, 0, 0, 0.5, 0.5), ("disc", WHITE, 0.25, 0.25, 0.13)],
    "es": [("hw", [(RED, 1), (YELLOW, 2), (RED, 1)])],
    "ru": [("h", [WHITE, "#0039a6", RED])],
    "br": [("h", ["#009c3b"]), ("disc", "#ffdf00", 0.5, 0.5, 0.42), ("disc", "#002776", 0.5, 0.5, 0.22)],
    "pt": [("v", ["#006600", RED, RED]), ("disc", YELLOW, 0.36, 0.5, 0.18)],
    "de": [("h", [BLACK, "#dd0000", "#ffce00"])],
    "fr": [("v", ["#0055a4", WHITE, "#ef4135"])],
    "cn": [("h", ["#de2910"]), ("star", "#ffde00", 0.17, 0.25, 0.17), ("star", "#ffde00", 0.33, 0.12, 0.05),
           ("star", "#ffde00", 0.38, 0.23, 0.05), ("star", "#ffde00", 0.38, 0.37, 0.05)],
    "it": [("v", ["#009246", WHITE, "#ce2b37"])],
    "th": [("hw", [(RED, 1), (WHITE, 1), ("#2d2a4a", 2), (WHITE, 1), (RED, 1)])],
    "id": [("h", [RED, WHITE])],
    "vn": [("h", ["#da251d"]), ("star", YELLOW, 0.5, 0.5, 0.3)],
    "in": [("h", [ORANGE, WHITE, "#046a38"]), ("disc", "#06038d", 0.5, 0.5, 0.12),
           ("disc", WHITE, 0.5, 0.5, 0.09)],
    "tr": [("h", ["#e30a17"]), ("crescent", WHITE, 0.38, 0.5, 0.25), ("star", WHITE, 0.55, 0.5, 0.11)],
    # other common countries
    "ca": [("v", [RED, WHITE, WHITE, RED]), ("star", RED, 0.5, 0.5, 0.22)],
    "mx": [("v", ["#006847", WHITE, "#ce1126"]), ("disc", "#8c5a2b", 0.5, 0.5, 0.12)],
    "ar": [("h", [SKY, WHITE, SKY]), ("disc", "#f6b40e", 0.5, 0.5, 0.1)],
    "cl": [("h", [WHITE, RED]), ("rect", BLUE, 0, 0, 0.33, 0.5), ("star", WHITE, 0.165, 0.25, 0.12)],
    "co": [("hw", [(YELLOW, 2), (BLUE, 1), (RED, 1)])],
    "pe": [("v", [RED, WHITE, RED])],
    "ve": [("h", [YELLOW, BLUE, RED])],
    "au": [("h", ["#012169"]), ("canton", "gb"), ("star", WHITE, 0.25, 0.75, 0.12),
           ("star", WHITE, 0.75, 0.25, 0.07), ("star", WHITE, 0.82, 0.62, 0.07), ("star", WHITE, 0.68, 0.8, 0.07)],
    "nz": [("h", ["#012169"]), ("canton", "gb"), ("star", RED, 0.74, 0.25, 0.08), ("star", RED, 0.84, 0.5, 0.08),
           ("star", RED, 0.66, 0.55, 0.08), ("star", RED, 0.75, 0.8, 0.08)],
    "ie": [("v", ["#169b62", WHITE, "#ff883e"])],
    "nl": [("h", ["#ae1c28", WHITE, "#21468b"])],
    "be": [("v", [BLACK, "#fdda24", "#ef3340"])],
    "lu": [("h", ["#ed2939", WHITE, "#00a1de"])],
    "at": [("h", [RED, WHITE, RED])],
    "ch": [("h", [RED]), ("rect", WHITE, 0.42, 0.2, 0.58, 0.8), ("rect", WHITE, 0.3, 0.4, 0.7, 0.6)],
    "se": [("h", ["#006aa7"]), ("nordic", "#fecc00", 0.18)],
    "no": [("h", ["#ba0c2f"]), ("nordic", WHITE, 0.26), ("nordic", "#00205b", 0.13)],
    "dk": [("h", ["#c8102e"]), ("nordic", WHITE, 0.16)],
    "fi": [("h", [WHITE]), ("nordic", "#002f6c", 0.22)],
    "is": [("h", ["#02529c"]), ("nordic", WHITE, 0.26), ("nordic", "#dc1e35", 0.13)],
    "pl": [("h", [WHITE, "#dc143c"])],
    "cz": [("h", [WHITE, "#d7141a"]), ("tri", "#11457e", 0.5)],
    "sk": [("h", [WHITE, "#0b4ea2", "#ee1c25"]), ("disc", "#ee1c25", 0.33, 0.5, 0.2)],
    "hu": [("h", ["#ce2939", WHITE, "#477050"])],
    "ro": [("v", ["#002b7f", "#fcd116", "#ce1126"])],
    "bg": [("h", [WHITE, "#00966e", "#d62612"])],
    "gr": [("h", ["#0d5eaf", WHITE] * 4 + ["#0d5eaf"]), ("rect", "#0d5eaf", 0, 0, 0.38, 0.56),
           ("rect", WHITE, 0.15, 0, 0.23, 0.56), ("rect", WHITE, 0, 0.22, 0.38, 0.33)],
    "ua": [("h", ["#0057b7", "#ffd700"])],
    "ee": [("h", ["#0072ce", BLACK, WHITE])],
    "lv": [("hw", [("#9e3039", 2), (WHITE, 1), ("#9e3039", 2)])],
    "lt": [("h", ["#fdb913", "#006a44", "#c1272d"])],
    "si": [("h", [WHITE, "#005da4", "#ed1c24"])],
    "hr": [("h", ["#ff0000", WHITE, "#171796"]), ("rect", "#ff0000", 0.42, 0.3, 0.58, 0.62)],
    "rs": [("h", ["#c6363c", "#0c4076", WHITE])],
    "ph": [("h", ["#0038a8", "#ce1126"]), ("tri", WHITE, 0.45), ("star", "#fcd116", 0.15, 0.5, 0.1)],
    "my": [("h", ["#cc0001", WHITE] * 7), ("rect", "#010066", 0, 0, 0.5, 0.57),
           ("crescent", YELLOW, 0.2, 0.28, 0.2), ("star", YELLOW, 0.36, 0.28, 0.1)],
    "sg": [("h", ["#ef3340", WHITE]), ("crescent", WHITE, 0.2, 0.25, 0.18)],
    "hk": [("h", ["#de2910"]), ("star", WHITE, 0.5, 0.5, 0.3)],
    "sa": [("h", ["#006c35"]), ("rect", WHITE, 0.25, 0.62, 0.75, 0.68)],
    "ae": [("h", ["#00732f", WHITE, BLACK]), ("rect", RED, 0, 0, 0.25, 1)],
    "eg": [("h", ["#ce1126", WHITE, BLACK]), ("disc", "#c09300", 0.5, 0.5, 0.1)],
    "il": [("hw", [(WHITE, 1), ("#0038b8", 1), (WHITE, 4), ("#0038b8", 1), (WHITE, 1)]),
           ("star", "#0038b8", 0.5, 0.5, 0.16)],
    "za": [("h", ["#e03c31", "#007749", "#001489"]), ("tri", BLACK, 0.4)],
    "ng": [("v", ["#008751", WHITE, "#008751"])],
    "pk": [("v", [WHITE, "#01411c", "#01411c", "#01411c"]), ("crescent", WHITE, 0.6, 0.5, 0.28)],
    "bd": [("h", ["#006a4e"]), ("disc", "#f42a41", 0.45, 0.5, 0.3)],
    "ir": [("h", ["#239f40", WHITE, "#da0000"])],
    "kz": [("h", ["#00afca"]), ("disc", "#fec50c", 0.5, 0.45, 0.2)],
    "uy": [("h", [WHITE, "#0038a8"] * 4 + [WHITE]), ("rect", WHITE, 0, 0, 0.36, 0.56),
           ("disc", "#fcd116", 0.18, 0.28, 0.18)],
    "ec": [("hw", [(YELLOW, 2), (BLUE, 1), (RED, 1)]), ("disc", "#8c5a2b", 0.5, 0.5, 0.12)],
    "bo": [("h", ["#d52b1e", "#f9e300", "#007934"])],
    "py": [("h", ["#d52b1e", WHITE, "#0038a8"]), ("disc", "#3c8d3c", 0.5, 0.5, 0.1)],
    "ma": [("h", ["#c1272d"]), ("star", "#006233", 0.5, 0.5, 0.3)],
}
