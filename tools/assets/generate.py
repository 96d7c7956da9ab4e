#!/usr/bin/python3
"""Builds the whole asset set: pictures, sounds, particle files and fonts.

    generate.py --out build/assets [--force] [--jobs N]

Everything is made from the sources in this folder (and board/BoardTables.h), with the system's
fonts and General MIDI sound font; nothing is downloaded. A stamp in the output folder holds a hash of those sources: when it matches and every
file is present, the run ends at once. Otherwise the set is rebuilt in full, in parallel.
The output also gets manifest.txt, one line per file ("picture PATH W H", "sound PATH",
"particle PATH", "font PATH"), which the asset tests read.
"""
import argparse
import hashlib
import multiprocessing
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import manifest  # noqa: E402
import particles  # noqa: E402
import sounds  # noqa: E402

STAMP = ".generator-stamp"

# Fonts copied from the system's font packages: (asset name, source candidates).
FONT_DIR = "/usr/share/fonts/truetype"
FONTS = [
    ("fonts/DejaVuSans.ttf", [f"{FONT_DIR}/dejavu/DejaVuSans.ttf"]),
    ("fonts/DejaVuSans-Bold.ttf", [f"{FONT_DIR}/dejavu/DejaVuSans-Bold.ttf"]),
    ("fonts/DroidSansFallbackFull.ttf", [f"{FONT_DIR}/droid/DroidSansFallbackFull.ttf"]),
    ("fonts/NanumGothic.ttf", [f"{FONT_DIR}/nanum/NanumGothic.ttf"]),
    ("fonts/Garuda.ttf", [f"{FONT_DIR}/tlwg/Garuda.ttf", "/usr/share/fonts/opentype/tlwg/Garuda.otf"]),
    ("fonts/Lohit-Devanagari.ttf", [f"{FONT_DIR}/lohit-devanagari/Lohit-Devanagari.ttf"]),
]
# Which file serves which script, read by the engine's font chains.
FONT_SCRIPTS = [("latin", "DejaVuSans.ttf"), ("cjk", "DroidSansFallbackFull.ttf"),
                ("hangul", "NanumGothic.ttf"), ("thai", "Garuda.ttf"),
                ("devanagari", "Lohit-Devanagari.ttf")]


# Words each script's font must draw (from the game's message table languages).
FONT_SAMPLES = {"latin": "Would you like Ññ Çç Ğğ Жж Ệệ", "cjk": "ゲームを終了 游戏结束 遊戲", "hangul": "게임을 종료 하시겠습니까",
                "thai": "ต้องการออกจากเกม", "devanagari": "क्या आप खेल"}


def check_font_coverage(out_dir):
    """Fails when a script's font lacks characters of its sample (they would show as boxes)."""
    from PIL import Image, ImageDraw, ImageFont

    def glyph(f, ch):
        img = Image.new("L", (48, 48), 0)
        ImageDraw.Draw(img).text((8, 8), ch, font=f, fill=255)
        return img.tobytes()

    for script, name in FONT_SCRIPTS:
        f = ImageFont.truetype(os.path.join(out_dir, "fonts", name), 24)
        missing_box = glyph(f, "\U0010FFFD")
        absent = [ch for ch in FONT_SAMPLES.get(script, "") if not ch.isspace() and glyph(f, ch) == missing_box]
        # Combining marks draw nothing on their own; judge only characters that have a width.
        absent = [ch for ch in absent if f.getlength(ch) > 0]
        if absent:
            raise RuntimeError(f"fonts/{name} cannot draw {''.join(absent)} ({script})")


def source_hash():
    h = hashlib.sha256()
    for name in sorted(os.listdir(HERE)):
        if name.endswith(".py"):
            with open(os.path.join(HERE, name), "rb") as f:
                h.update(name.encode() + b"\0" + f.read())
    with open(os.path.join(ROOT, "board", "BoardTables.h"), "rb") as f:
        h.update(f.read())
    for _, candidates in FONTS:
        for c in candidates:
            if os.path.exists(c):
                h.update(f"{c}:{os.path.getsize(c)}".encode())
                break
    # The sound font the scores are played with.
    if os.path.exists(sounds.SOUND_FONT):
        h.update(f"{sounds.SOUND_FONT}:{os.path.getsize(sounds.SOUND_FONT)}".encode())
    return h.hexdigest()


def expected_outputs():
    out = [p[0] for p in manifest.PICTURES] + sounds.ALL_SOUNDS + list(particles.PARTICLES)
    out += [f for f, _ in FONTS] + ["fonts/fonts.txt", "manifest.txt"]
    return out


def _temp_name(dest, suffix=""):
    # Unique per process: two builds filling the same folder at once never share a half file.
    return f"{dest}.{os.getpid()}.part{suffix}"


def _write_atomic(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = _temp_name(path)
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def make_picture(job):
    out_dir, (path, name, w, h, params) = job
    import painters
    img = painters.PAINTERS[name](w, h, **params)
    if img.size != (w, h):
        raise RuntimeError(f"{path}: painter {name} made {img.size}, manifest says {(w, h)}")
    dest = os.path.join(out_dir, path)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    tmp = _temp_name(dest)
    if path.endswith(".webp"):
        img.save(tmp, "WEBP", lossless=True)
    else:
        img.save(tmp, "PNG", optimize=False, compress_level=6)
    os.replace(tmp, dest)
    return path


def make_sound(job):
    out_dir, path = job
    dest = os.path.join(out_dir, path)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    tmp = _temp_name(dest, ".ogg")
    sounds.make_sound(path, tmp)
    os.replace(tmp, dest)
    return path


def run_job(job):
    kind, payload = job
    return make_picture(payload) if kind == "picture" else make_sound(payload)


def copy_fonts(out_dir):
    for name, candidates in FONTS:
        src = next((c for c in candidates if os.path.exists(c)), None)
        if src is None:
            raise RuntimeError(f"font for {name} not found (install it with tools/install-deps.sh)")
        dest = os.path.join(out_dir, name)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        tmp = _temp_name(dest)
        shutil.copyfile(src, tmp)
        os.replace(tmp, dest)
    text = "".join(f"{script} {f}\n" for script, f in FONT_SCRIPTS)
    _write_atomic(os.path.join(out_dir, "fonts/fonts.txt"), text.encode())


def write_manifest(out_dir):
    lines = [f"picture {p} {w} {h}" for p, _, w, h, _ in manifest.PICTURES]
    lines += [f"sound {p}" for p in sounds.ALL_SOUNDS]
    lines += [f"particle {p}" for p in particles.PARTICLES]
    lines += [f"font {f}" for f, _ in FONTS]
    _write_atomic(os.path.join(out_dir, "manifest.txt"), ("\n".join(lines) + "\n").encode())


def check_manifest():
    """Fails early on a manifest mistake: a path listed twice or a painter that does not exist."""
    import painters
    seen = set()
    for path, name, w, h, _ in manifest.PICTURES:
        if path in seen:
            raise RuntimeError(f"{path} is listed twice")
        seen.add(path)
        if name not in painters.PAINTERS:
            raise RuntimeError(f"{path}: no painter {name}")
        if w < 1 or h < 1:
            raise RuntimeError(f"{path}: bad size {w} x {h}")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--force", action="store_true", help="rebuild even when the stamp matches")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args(argv)
    out_dir = os.path.abspath(args.out)
    digest = source_hash()
    stamp_path = os.path.join(out_dir, STAMP)
    if not args.force and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            same = f.read().strip() == digest
        if same and all(os.path.exists(os.path.join(out_dir, p)) for p in expected_outputs()):
            return 0
    started = time.time()
    check_manifest()
    os.makedirs(out_dir, exist_ok=True)
    if os.path.exists(stamp_path):
        os.remove(stamp_path)
    jobs = [("sound", (out_dir, s)) for s in sounds.ALL_SOUNDS]
    # The slow pictures first, so the pool is not left waiting on them at the end.
    pics = sorted(manifest.PICTURES, key=lambda p: -(p[2] * p[3]))
    jobs = [("picture", (out_dir, pics[0]))] + jobs + [("picture", (out_dir, p)) for p in pics[1:]]
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        for _ in pool.imap_unordered(run_job, jobs):
            pass
    for path in particles.PARTICLES:
        _write_atomic(os.path.join(out_dir, path), particles.particle_bytes(path))
    copy_fonts(out_dir)
    check_font_coverage(out_dir)
    write_manifest(out_dir)
    _write_atomic(stamp_path, (digest + "\n").encode())
    print(f"assets: {len(expected_outputs())} files in {out_dir} ({time.time() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
