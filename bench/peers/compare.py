#!/usr/bin/env python3
"""The engine beside a peer engine on the same scene: bench_peer_scene (bench/PeerScene.h) and
bench/peers/peer_scene.gd under Godot 3's headless server, at 200, 2,000 and 20,000 sprites. The two
run in turn, round after round, pinned to the same processor, so that what else the machine does
at the time weighs on both alike; each figure is the median of its rounds.

    compare.py BENCH_PEER_SCENE GODOT [--rounds N] [--cpu N]

Prints one table: microseconds per frame and nanoseconds per sprite of the engine's update, of its
update with the draw submission, and of the peer's update (its server build draws nothing), and
how many times longer the peer's frame takes than the engine's."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

SPRITES = (200, 2000, 20000)
HERE = os.path.dirname(os.path.abspath(__file__))


def pinned(cpu, command):
    return (["taskset", "-c", str(cpu)] if shutil.which("taskset") else []) + command


def ours(bench, cpu, sprites, draw):
    name = "BM_PeerScene/sprites:%d/draw:%d" % (sprites, draw)
    out = subprocess.run(pinned(cpu, [bench, "--benchmark_filter=^%s$" % name, "--benchmark_format=json",
                                      "--benchmark_min_time=0.5"]),
                         capture_output=True, text=True, check=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["per_frame"] * 1e6  # seconds -> microseconds


def peer(godot, project, cpu, sprites):
    out = subprocess.run(pinned(cpu, [godot, "--path", project, "--fixed-fps", "60", "--disable-render-loop",
                                      "-s", os.path.join(HERE, "peer_scene.gd"), "sprites=%d" % sprites]),
                         capture_output=True, text=True, timeout=600).stdout
    found = re.search(r"us_per_frame=([0-9.]+)", out)
    if not found:
        sys.exit("the peer printed no timing:\n" + out)
    return float(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench")
    parser.add_argument("godot")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=max(0, (os.cpu_count() or 1) - 1))
    args = parser.parse_args()
    project = tempfile.mkdtemp(prefix="peer-scene.")
    open(os.path.join(project, "project.godot"), "w").close()  # an empty project: the script is all
    try:
        rows = []
        for sprites in SPRITES:
            update, drawn, godot = [], [], []
            for r in range(args.rounds):
                # Alternate who goes first, so neither always runs on a warmer or quieter machine.
                steps = [lambda: update.append(ours(args.bench, args.cpu, sprites, 0)),
                         lambda: drawn.append(ours(args.bench, args.cpu, sprites, 1)),
                         lambda: godot.append(peer(args.godot, project, args.cpu, sprites))]
                for step in (steps if r % 2 == 0 else reversed(steps)):
                    step()
            rows.append((sprites, statistics.median(update), statistics.median(drawn), statistics.median(godot)))
    finally:
        shutil.rmtree(project, ignore_errors=True)

    print("| sprites | engine update µs/frame (ns/sprite) | engine update+draw µs/frame (ns/sprite) "
          "| Godot 3 update µs/frame (ns/sprite) | Godot / engine update | Godot / engine update+draw |")
    print("|---:|---:|---:|---:|---:|---:|")
    for sprites, update, drawn, godot in rows:
        per = lambda us: "%.1f (%.1f)" % (us, us * 1000.0 / sprites)
        print("| %d | %s | %s | %s | %.1fx | %.1fx |"
              % (sprites, per(update), per(drawn), per(godot), godot / update, godot / drawn))
    print("(median of %d interleaved rounds on processor %d; Godot's server build draws nothing)"
          % (args.rounds, args.cpu))


if __name__ == "__main__":
    main()
