#!/usr/bin/env python3
"""The desktop game in a real window under Xvfb, played with real mouse events.

Starts a private X server, starts the game in it, clicks the match against the computer, makes the
window wider (the picture keeps its aspect between black bars), clicks the player's auto button
through that letterbox with xdotool, waits (bounded) until the match is decided, and checks the
screenshots the game writes of the board and of the result. Where to click comes from the scene
tree that the same program dumps headless, so no coordinate is guessed.

usage: window_test.py PROGRAM WORK_DIR
Exit 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).
"""
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
DESIGN_W, DESIGN_H = 480, 800
SCREEN_W, SCREEN_H = 640, 1024  # the X server's screen
SEED = "5"
SPEED = "20"  # game frames per animation interval: a whole match in seconds


def fail(msg, *files):
    print("FAILED:", msg)
    for f in files:
        if os.path.exists(f):
            print("---- %s (last lines)" % f)
            with open(f, errors="replace") as fh:
                print("".join(fh.readlines()[-25:]))
    sys.exit(1)


def wait_for(predicate, seconds, what, *files):
    """Polls until predicate() is true; fails after `seconds` of wall time."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out after %ds waiting for %s" % (seconds, what), *files)


def read(path):
    try:
        with open(path, errors="replace") as fh:
            return fh.read()
    except OSError:
        return ""


def png_pixels(path):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG, no interlace."""
    with open(path, "rb") as fh:
        data = fh.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG" % path)
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, ctype, _, _, interlace = ihdr
    if depth != 8 or ctype not in (2, 6) or interlace:
        fail("%s: unexpected PNG format %s" % (path, ihdr))
    bpp = 4 if ctype == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def window_pixels(display, window, points):
    """The RGB colours at `points` (x, y) of what the X server shows in the window."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x11.XOpenDisplay(display.encode())
    if not d:
        fail("cannot open the display " + display)
    try:
        w, h = max(x for x, _ in points) + 1, max(y for _, y in points) + 1
        image = x11.XGetImage(d, window, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            fail("the X server gives no picture of the window")
        values = [x11.XGetPixel(image, x, y) for x, y in points]
    finally:
        x11.XCloseDisplay(d)
    return [((v >> 16) & 255, (v >> 8) & 255, v & 255) for v in values]


def focus_elsewhere(display):
    """Gives the keyboard's focus to the screen's root window, as a click on another window does."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x11.XOpenDisplay(display.encode())
    if not d:
        fail("cannot open the display " + display)
    x11.XSetInputFocus(d, x11.XDefaultRootWindow(d), 2, 0)  # RevertToParent, CurrentTime
    x11.XSync(d, 0)
    x11.XCloseDisplay(d)


def positions(dump, item_id):
    """Every enabled button of that id in the dump, in drawing order (design units)."""
    out = []
    for line in dump.splitlines():
        m = re.match(r"\s*MenuItem\w* .*pos=([-\d.]+),([-\d.]+) .* id=(\d+) enabled=1", line)
        if m and int(m.group(3)) == item_id:
            out.append((float(m.group(1)), float(m.group(2))))
    return out


def run_headless(program, work, lines):
    """The trace of the headless game playing these script lines after the test's seed."""
    script = os.path.join(work, "probe.script")
    with open(script, "w") as fh:
        fh.write("\n".join(["seed " + SEED] + lines) + "\n")
    out = subprocess.run([program, "--headless", "--trace", "--writable", os.path.join(work, "probe"),
                          "--script", script], capture_output=True, text=True, timeout=120)
    return out.stdout


def headless_positions(program, work):
    """The computer button of the menu and the player's auto button of the board, in design units."""
    menu = run_headless(program, work, ["launch", "advance 1.5", "dump"])
    computer = next(iter(positions(menu, 0)), None)
    if not computer:
        fail("no computer button in the menu's scene tree:\n" + menu[-3000:])
    board = run_headless(program, work, ["launch", "advance 1.5", "tap %g %g" % computer, "advance 1.5", "dump"])
    auto = next(iter(positions(board, 100)), None)
    if not auto:
        fail("no auto button in the board's scene tree:\n" + board[-3000:])
    return computer, auto


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, base = os.path.abspath(sys.argv[1]), sys.argv[2]
    missing = [p for p in ("Xvfb", "xdotool") if not shutil.which(p)]
    if missing:
        print("SKIPPED: %s not installed (apt-get install xvfb xdotool)" % " and ".join(missing))
        return SKIP
    os.makedirs(base, exist_ok=True)
    work = tempfile.mkdtemp(prefix="window-", dir=base)
    computer, auto = headless_positions(program, work)

    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    game = None
    try:
        display = xvfb.stdout.readline().decode().strip()
        if not display.isdigit():
            fail("Xvfb did not start")
        env = dict(os.environ, DISPLAY=":" + display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        data = os.path.join(work, "data")
        trace, errors = os.path.join(work, "trace.txt"), os.path.join(work, "stderr.txt")
        with open(trace, "w") as out, open(errors, "w") as err:
            game = subprocess.Popen([program, "--trace", "--frame-stats", "--writable", data, "--seed", SEED,
                                     "--speed", SPEED],
                                    stdout=out, stderr=err, env=env)
        logs = (trace, errors)

        def xdo(*args):
            return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True,
                                  timeout=30).stdout

        wait_for(lambda: "scene MainMenuScene" in read(trace), 30, "the main menu", *logs)
        # The menu comes to rest: frames go on, and none is drawn while nothing changes.
        wait_for(lambda: re.search(r"frames [1-9]\d* run, 0 drawn", read(errors)), 60,
                 "a second of the still menu without a frame drawn", *logs)
        window = wait_for(lambda: xdo("search", "--name", "^Torvanel$").split(), 30, "the window", *logs)[0]
        geometry = dict(re.findall(r"(\w+)=(\d+)", xdo("getwindowgeometry", "--shell", window)))
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

        def viewport():
            """Where the design area lies in the window: kept at its aspect, centred (letterbox)."""
            scale = min(width / DESIGN_W, height / DESIGN_H)
            return (width - DESIGN_W * scale) / 2, (height - DESIGN_H * scale) / 2, scale

        def click(design):
            left, top, scale = viewport()
            x = round(left + design[0] * scale)
            y = round(top + (DESIGN_H - design[1]) * scale)
            xdo("mousemove", "--window", window, str(x), str(y), "click", "1")

        def screenshot():
            before = read(errors).count("torvanel: screenshot ")
            game.send_signal(signal.SIGUSR1)
            wait_for(lambda: read(errors).count("torvanel: screenshot ") > before, 20, "a screenshot", *logs)
            return re.findall(r"torvanel: screenshot (\S+)", read(errors))[-1]

        click(computer)
        wait_for(lambda: "scene TorvanelScene" in read(trace), 30, "the board after clicking VS COM", *logs)

        # A window made wider than the phone's screen keeps the picture's aspect: black bars left
        # and right, the board between them, and the mouse still lands where the picture shows.
        width = width + width // 3
        xdo("windowsize", window, str(width), str(height))

        # The X server shows only what lies on its screen (SCREEN_W x SCREEN_H).
        def on_screen_points(w, h):
            at = dict(re.findall(r"(\w+)=(-?\d+)", xdo("getwindowgeometry", "--shell", window)))
            on_w = min(w, SCREEN_W - max(0, int(at["X"]))) - 8
            on_h = min(h, SCREEN_H - max(0, int(at["Y"]))) - 8
            return [(x, y) for y in range(8, on_h, max(1, on_h // 12)) for x in range(8, on_w, max(1, on_w // 8))]

        def resized():
            """The frame of the new size, once the window shows it: what the X server holds of the
            window is that frame (a frame drawn before the game heard of the new size, and a
            window the resize cleared before the game showed it again, are waited past)."""
            shot = screenshot()
            w, h, rows = png_pixels(shot)
            if w != width:
                return None
            points = on_screen_points(w, h)
            shown = window_pixels(":" + display, int(window), points)
            alike = sum(1 for (x, y), p in zip(points, shown) if sum(abs(a - b) for a, b in zip(rows[y][x], p)) < 48)
            return (w, h, rows) if alike >= len(points) * 9 // 10 else None

        bw, bh, board = wait_for(resized, 30, "a frame of the resized window, shown in it", *logs)
        left, top, scale = viewport()
        bar = int(left)
        if bar < 20 or round(top) != 0:
            fail("the resized window has no side bars to probe (%dx%d)" % (bw, bh))
        dark = lambda p: max(p) < 16
        for y in range(0, bh, 16):
            for x in list(range(0, bar - 1, 8)) + list(range(bw - bar + 1, bw, 8)):
                if not dark(board[y][x]):
                    fail("the bar at (%d, %d) is %s, not black" % (x, y, board[y][x]))
        inside = sum(1 for y in range(0, bh, 16) for x in range(bar + 2, bw - bar - 2, 8) if not dark(board[y][x]))
        if inside < len(range(0, bh, 16)) * len(range(bar + 2, bw - bar - 2, 8)) * 9 // 10:
            fail("the board does not fill the space between the bars")
        click(auto)
        # Another window takes the focus: the match goes on (only a window nobody sees waits).
        focus_elsewhere(":" + display)
        records = os.path.join(data, "GameData.plist")
        wait_for(lambda: "RESULT_VIEW" in read(os.path.join(data, "host.log")) or
                 re.search(r"SaveKind_(Win|Lose)Count", read(records)),
                 240, "the result of the match", *logs)
        band = range(bh * 3 // 8, bh * 5 // 8, 4)
        total = len(band) * len(range(0, bw, 4))

        def middle_changed(rows):
            """How many points of the middle band differ from the board's picture."""
            return sum(1 for y in band for x in range(0, bw, 4)
                       if sum(abs(a - b) for a, b in zip(board[y][x], rows[y][x])) > 60)

        def result_arrived():
            # The result panel slides in over the middle of the board; until it is there the
            # middle of the screen is still mostly the board.
            shot = screenshot()
            w, h, rows = png_pixels(shot)
            if (w, h) != (bw, bh):
                fail("screenshots are %dx%d and %dx%d" % (bw, bh, w, h))
            return rows if middle_changed(rows) >= total // 3 else None

        result = wait_for(result_arrived, 120, "the result panel over the board", *logs)
        if bw < width or bh < height:
            fail("screenshots are %dx%d for a %dx%d window" % (bw, bh, width, height))
        colours = {p for row in result[::8] for p in row[::8]}
        if len(colours) < 50:
            fail("the result screenshot is nearly blank (%d colours)" % len(colours))

        game.terminate()  # the window's close request: the game quits cleanly
        rc = game.wait(timeout=30)
        game = None
        if rc != 0:
            fail("the game exited with %d" % rc, *logs)

        shown = "window %dx%d, result after %s" % (width, height, read(records).count("Count"))

        # A match left by closing the program mid-match is offered at the next start in the
        # window ("continue the match?"), and its Continue button goes back to that board.
        left = os.path.join(work, "left")
        script = os.path.join(work, "left.script")
        with open(script, "w") as fh:
            fh.write("\n".join(["launch", "advance 1.5", "tap %g %g" % computer, "advance 1.5",
                                 "tap %g %g" % auto, "advance 8"]) + "\n")
        subprocess.run([program, "--headless", "--seed", SEED, "--writable", left, "--script", script],
                       capture_output=True, timeout=120)
        if not os.path.exists(os.path.join(left, "match-journal", "journal.txt")):
            fail("a match left by closing the program left no journal")
        trace, errors = os.path.join(work, "trace2.txt"), os.path.join(work, "stderr2.txt")
        logs = (trace, errors)
        with open(trace, "w") as out, open(errors, "w") as err:
            game = subprocess.Popen([program, "--trace", "--writable", left], stdout=out, stderr=err, env=env)
        wait_for(lambda: "continue the match?" in read(errors), 30, "the question of the interrupted match", *logs)
        window = wait_for(lambda: xdo("search", "--name", "^Torvanel$").split(), 30, "the window", *logs)[0]
        geometry = dict(re.findall(r"(\w+)=(\d+)", xdo("getwindowgeometry", "--shell", window)))
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        click((350, 315))  # the Continue button
        wait_for(lambda: "the interrupted match continues" in read(errors), 60, "the match to continue", *logs)
        wait_for(lambda: "scene TorvanelScene" in read(trace), 30, "the board of the continued match", *logs)
        game.terminate()
        rc = game.wait(timeout=30)
        game = None
        if rc != 0:
            fail("the continued game exited with %d" % rc, *logs)
        print("passed: %s; the interrupted match continued" % shown)
        return 0
    finally:
        if game:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
