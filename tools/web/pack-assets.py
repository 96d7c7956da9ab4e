#!/usr/bin/env python3
"""The asset set as the browser's page packs it: the generated set (build/assets) copied, with the
Hangul font cut to the characters it is chosen for (every Hangul syllable and jamo, and what its
layout tables reach from them) and without its hinting sources, which only a font editor reads.
Every character a player can type in Korean still has its glyph; the download loses 1.7 MB.

    tools/web/pack-assets.py SOURCE OUT

Only files that changed are copied again; a file gone from SOURCE goes from OUT.
"""
import filecmp
import logging
import os
import shutil
import sys

from fontTools import subset

# fonts/fonts.txt names the font of each script; these are the ranges the Hangul one is chosen for,
# and the ASCII a mixed text may put beside them.
HANGUL_RANGES = [(0x1100, 0x11FF), (0x3130, 0x318F), (0xA960, 0xA97F), (0xAC00, 0xD7A3), (0xD7B0, 0xD7FF),
                 (0x20, 0x7E)]


def subset_font(source, out, ranges):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[cp for lo, hi in ranges for cp in range(lo, hi + 1)])
    subsetter.subset(font)
    subset.save_font(font, out, options)


def font_for(source_dir, script):
    with open(os.path.join(source_dir, "fonts", "fonts.txt"), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == script:
                return words[1]
    return None


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops on purpose
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, out = sys.argv[1], sys.argv[2]
    hangul = font_for(source, "hangul")
    cut = {os.path.join("fonts", hangul)} if hangul else set()
    kept = set()
    for root, _, files in os.walk(source):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), source)
            kept.add(rel)
            src, dst = os.path.join(source, rel), os.path.join(out, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            if rel in cut:
                if not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
                    subset_font(src, dst + ".tmp", HANGUL_RANGES)
                    os.replace(dst + ".tmp", dst)
            elif not os.path.exists(dst) or not filecmp.cmp(src, dst, shallow=True):
                shutil.copy2(src, dst)
    for root, _, files in os.walk(out):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), out)
            if rel not in kept:
                os.remove(os.path.join(root, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
