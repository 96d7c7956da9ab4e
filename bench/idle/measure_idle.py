#!/usr/bin/env python3
"""What the desktop game costs while the screen stands still, in a real window under Xvfb.

Starts a private X server, then the game in it, once per renderer (the software one, and OpenGL
with --gl), and for each of three moments measures the share of one core the process used, its
threads and its resident memory, and (when the program says them, --frame-stats) the frames it ran
and drew per second:
  menu    the main menu, nothing on it moving;
  paused  a match against the computer, paused with the back key;
  moving  the same match played by the auto button (pieces and dice move).
Where to click comes from the scene tree the same program dumps headless. A measurement, not a
test: the figures depend on the machine and on what else runs on it.

usage: measure_idle.py PROGRAM [--seconds N] [--renderers software,gl]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SEED = "5"
DESIGN_W, DESIGN_H = 480, 800
TICKS = os.sysconf("SC_CLK_TCK")


def read(path):
    try:
        with open(path, errors="replace") as fh:
            return fh.read()
    except OSError:
        return ""


def wait_for(predicate, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    sys.exit("timed out waiting for " + what)


def item_position(dump, item_id):
    for line in dump.splitlines():
        m = re.match(r"\s*MenuItem\w* .*pos=([-\d.]+),([-\d.]+) .* id=(\d+) enabled=1", line)
        if m and int(m.group(3)) == item_id:
            return float(m.group(1)), float(m.group(2))
    return None


def headless_positions(program, work):
    """The computer button of the menu and the auto button of the board, in design units."""
    def run(lines):
        script = os.path.join(work, "probe.script")
        with open(script, "w") as fh:
            fh.write("\n".join(["seed " + SEED] + lines) + "\n")
        return subprocess.run([program, "--headless", "--trace", "--writable", os.path.join(work, "probe"),
                               "--script", script], capture_output=True, text=True, timeout=120).stdout
    computer = item_position(run(["launch", "advance 1.5", "dump"]), 0)
    if not computer:
        sys.exit("no computer button in the menu")
    auto = item_position(run(["launch", "advance 1.5", "tap %g %g" % computer, "advance 1.5", "dump"]), 100)
    if not auto:
        sys.exit("no auto button on the board")
    return computer, auto


def sample(pid, seconds):
    """(share of a core in percent, threads, resident MB) over `seconds`."""
    def ticks():
        fields = read("/proc/%d/stat" % pid).rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    start, t0 = ticks(), time.monotonic()
    time.sleep(seconds)
    used, wall = ticks() - start, time.monotonic() - t0
    status = read("/proc/%d/status" % pid)
    threads = int(re.search(r"Threads:\s+(\d+)", status).group(1))
    rss = int(re.search(r"VmRSS:\s+(\d+)", status).group(1)) / 1024
    return 100.0 * used / TICKS / wall, threads, rss


def frame_rates(errors, since):
    """The frames run and drawn per second that --frame-stats said after `since` characters."""
    lines = re.findall(r"frames (\d+) run, (\d+) drawn in (\d+) ms", read(errors)[since:])
    return [(int(r) * 1000 / int(ms), int(d) * 1000 / int(ms)) for r, d, ms in lines]


def measure(program, work, renderer, positions, seconds, stats):
    computer, auto = positions
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "640x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    game = None
    rows = []
    try:
        display = xvfb.stdout.readline().decode().strip()
        env = dict(os.environ, DISPLAY=":" + display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        trace, errors = os.path.join(work, renderer + "-trace.txt"), os.path.join(work, renderer + "-err.txt")
        args = [program, "--trace", "--writable", os.path.join(work, renderer), "--seed", SEED]
        args += ["--gl"] if renderer == "gl" else []
        args += ["--frame-stats"] if stats else []
        with open(trace, "w") as out, open(errors, "w") as err:
            game = subprocess.Popen(args, stdout=out, stderr=err, env=env)

        def xdo(*a):
            return subprocess.run(["xdotool"] + list(a), env=env, capture_output=True, text=True,
                                  timeout=30).stdout

        window = wait_for(lambda: xdo("search", "--name", "^Torvanel$").split(), 30, "the window")[0]
        # The window has the focus, as after a player's first click: a program that stops when it
        # has not is measured running.
        xdo("windowfocus", window)
        wait_for(lambda: "scene MainMenuScene" in read(trace), 60, "the main menu")
        geometry = dict(re.findall(r"(\w+)=(\d+)", xdo("getwindowgeometry", "--shell", window)))
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        scale = min(width / DESIGN_W, height / DESIGN_H)

        def click(design):
            x = round((width - DESIGN_W * scale) / 2 + design[0] * scale)
            y = round((height - DESIGN_H * scale) / 2 + (DESIGN_H - design[1]) * scale)
            xdo("mousemove", "--window", window, str(x), str(y), "click", "1")

        def row(name, settle):
            time.sleep(settle)  # what the last input started comes to rest (or gets going)
            mark = len(read(errors))
            cpu, threads, rss = sample(game.pid, seconds)
            rates = frame_rates(errors, mark)
            run = sum(r for r, _ in rates) / len(rates) if rates else float("nan")
            drawn = max((d for _, d in rates), default=float("nan"))
            rows.append((renderer, name, cpu, threads, rss, run, drawn))

        row("menu", 2)
        click(computer)
        wait_for(lambda: "scene TorvanelScene" in read(trace), 30, "the board")
        time.sleep(1)
        xdo("key", "Escape")
        row("paused", 2)
        xdo("key", "Escape")
        time.sleep(1)
        click(auto)
        row("moving", 0.5)
        game.terminate()
        game.wait(timeout=30)
        game = None
    finally:
        if game:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--renderers", default="software,gl")
    a = parser.parse_args()
    missing = [p for p in ("Xvfb", "xdotool") if not shutil.which(p)]
    if missing:
        sys.exit("needs " + " and ".join(missing))
    program = os.path.abspath(a.program)
    stats = "--frame-stats" in subprocess.run([program, "--help"], capture_output=True, text=True).stdout
    work = tempfile.mkdtemp(prefix="torvanel-idle-")
    positions = headless_positions(program, work)
    rows = []
    for renderer in a.renderers.split(","):
        rows += measure(program, work, renderer, positions, a.seconds, stats)
    print("%-9s %-7s %8s %8s %8s %10s %12s" % ("renderer", "moment", "core %", "threads", "RSS MB",
                                               "frames/s", "drawn/s max"))
    for r in rows:
        print("%-9s %-7s %8.1f %8d %8.0f %10.0f %12.0f" % r)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
