#!/usr/bin/env python3
"""An interrupted match comes back: the desktop program, headless, plays a computer match and a
survival match on automatic play and is killed (SIGKILL) after a random throw; started again with
--resume yes it replays the journal to its last throw and goes on from there. Checked: it says the
match continues; the scene tree then (the board, the pieces, the score, whose turn, the dice) is
the one an uninterrupted run of the same seed and taps shows at that frame; the record file is
byte for byte what the killed run left; a journal changed on the way (another build) is dropped
with a note, and the game starts afresh at its menu.

usage: resume_test.py PROGRAM WORK_DIR
"""
import difflib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SEED = "5"
FPS = 59.94


def fail(msg, detail=""):
    print("FAILED:", msg)
    if detail:
        print(detail[-6000:])
    sys.exit(1)


def run(program, data, lines, *extra):
    script = os.path.join(data + ".script")
    with open(script, "w") as fh:
        fh.write("\n".join(lines) + "\n")
    return subprocess.run([program, "--headless", "--trace", "--seed", SEED, "--writable", data, "--script", script]
                          + list(extra), capture_output=True, text=True, timeout=300)


def button(dump, picture):
    for line in dump.splitlines():
        m = re.match(r"\s*MenuItem\w* .*pos=([-\d.]+),([-\d.]+) .*pic=\S*" + re.escape(picture) + r" .*enabled=1", line)
        if m:
            return "tap %s %s" % (m.group(1), m.group(2))
    return None


def taps_to_auto(program, work, name, pictures):
    """The script lines that reach automatic play of the match, found by dumping the way there."""
    lines = ["launch", "advance 1.5"]
    for picture in pictures:
        out = run(program, os.path.join(work, name + "-probe"), lines + ["dump"]).stdout
        tap = button(out, picture)
        if not tap:
            fail("%s: no %s on the screen" % (name, picture), out)
        lines += [tap, "advance 2.2" if picture == "survival_btn_ok.png" else "advance 1.5"]
    return lines


def dump_lines(out):
    """The scene tree of the last dump in a trace (lines without a time)."""
    return [l for l in out.splitlines() if re.match(r"\s*\w+ tag=", l)]


def killed_mid_match(program, data, lines, seconds):
    """Plays `seconds` of game time into the match, then SIGKILL while the program waits for its
    next script line (the script is a pipe); the frame of the journal's last check."""
    fifo = data + ".fifo"
    os.mkfifo(fifo)
    game = subprocess.Popen([program, "--headless", "--trace", "--seed", SEED, "--writable", data, "--script", fifo],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    with open(fifo, "w") as script:
        script.write("\n".join(lines + ["advance %g" % seconds, "dump"]) + "\n")
        script.flush()
        # The dump's root line says the program ran every line and now waits for the next.
        for line in game.stdout:
            if re.match(r"Scene tag=", line):
                break
        game.kill()
        game.wait()
    journal = os.path.join(data, "match-journal", "journal.txt")
    checks = re.findall(r"^(\d+) c ", open(journal).read(), re.M) if os.path.exists(journal) else []
    if not checks:
        fail("no journal with a throw %g s into the match" % seconds)
    return int(checks[-1])


def check_mode(program, work, name, pictures, rng):
    lines = taps_to_auto(program, work, name, pictures)
    lines += [button(run(program, os.path.join(work, name + "-auto"), lines + ["dump"]).stdout, "game_unit_me.png")
              or fail(name + ": no auto button"), "advance 0.1"]
    throw = round(rng.uniform(3, 20), 2)  # seconds of game time into the match
    data = os.path.join(work, name)
    frame = killed_mid_match(program, data, lines, throw)
    records = os.path.join(data, "GameData.plist")
    kept = open(records, "rb").read() if os.path.exists(records) else None

    # Started again in the killed run's directory, without a seed of its own: the journal's.
    resumed = subprocess.run([program, "--headless", "--trace", "--writable", data, "--resume", "yes",
                              "--script", write(os.path.join(work, name + "-resume.script"), ["dump"])],
                             capture_output=True, text=True, timeout=300)
    if "the interrupted match continues (frame %d)" % frame not in resumed.stderr:
        fail("%s: the match killed %g s in did not continue at frame %d" % (name, throw, frame),
             resumed.stderr)
    now = open(records, "rb").read() if os.path.exists(records) else None
    if now != kept:
        fail("%s: the record file changed through the resume" % name)

    # The same seed and taps, uninterrupted, to that frame (1.5 s of `advance` is 90 frames, a
    # tap one; the last throw may come before the script's last taps).
    reference_lines, left = [], frame
    for l in lines + ["advance 600"]:
        cost = 1 if l.startswith("tap ") else -(-round(float(l.split()[1]) * FPS * 1e6) // 1000000) \
            if l.startswith("advance ") else 0
        if cost > left:
            if l.startswith("advance ") and left > 0:
                reference_lines.append("advance %.9f" % (left / FPS))
            break
        reference_lines.append(l)
        left -= cost
    reference = run(program, os.path.join(work, name + "-reference"), reference_lines + ["dump"]).stdout
    if dump_lines(resumed.stdout) != dump_lines(reference):
        fail("%s: the resumed screen is not the one at frame %d" % (name, frame),
             "\n".join(difflib.unified_diff(dump_lines(reference), dump_lines(resumed.stdout), lineterm="")))
    if len(dump_lines(reference)) < 20:
        fail("%s: no board in the reference dump" % name, reference)
    return throw, frame


def write(path, lines):
    with open(path, "w") as fh:
        fh.write("\n".join(lines) + "\n")
    return path


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, base = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(base, exist_ok=True)
    work = tempfile.mkdtemp(prefix="resume-", dir=base)
    rng = random.Random()
    said = []
    for name, pictures in (("computer", ["mainmenu_btn_computer_0.png"]),
                           ("survival", ["mainmenu_btn_survival_0.png", "survival_btn_ok.png"])):
        throw, frame = check_mode(program, work, name, pictures, rng)
        said.append("%s killed %g s into the match, continued at frame %d" % (name, throw, frame))

    # A journal that does not replay as it was played is dropped, and the game starts at its menu.
    data = os.path.join(work, "computer")
    journal = os.path.join(data, "match-journal", "journal.txt")
    if not os.path.exists(journal):
        fail("the resumed match has no journal")
    text = open(journal).read()
    text = re.sub(r"^(\d+) c ([0-9a-f]+)$", lambda m: "%s c %x" % (m.group(1), int(m.group(2), 16) ^ 1),
                  text, count=1, flags=re.M)
    open(journal, "w").write(text)
    dropped = subprocess.run([program, "--headless", "--trace", "--writable", data, "--resume", "yes", "--script",
                              write(os.path.join(work, "dropped.script"), ["advance 1.5"])],
                             capture_output=True, text=True, timeout=300)
    if "does not replay as it was played" not in dropped.stderr:
        fail("a changed journal was not dropped", dropped.stderr)
    if "scene MainMenuScene" not in dropped.stdout.split("scene IntroScene")[-1]:
        fail("after a dropped journal the game does not start afresh", dropped.stdout)
    if os.path.exists(journal):
        fail("the dropped journal is still there")
    shutil.rmtree(work, ignore_errors=True)
    print("passed: " + "; ".join(said))
    return 0


if __name__ == "__main__":
    sys.exit(main())
