#!/usr/bin/env python3
"""Every mode of the main menu, played through the desktop program itself (headless).

Each mode is reached from the menu with the buttons its screens show, found in the scene tree the
program dumps (by picture, never by a guessed coordinate): the match against the computer and
the local matches of 2, 3 and 4 players run on automatic play to their result screen and back to
the menu; the survival match plays to its result on automatic play too, and is left through the
pause popup in the middle of another; the side bar's online sign-in (the phone's game service,
which the desktop does not have) is entered and left again without harm. Every run must end cleanly,
with no script error and nothing unexpected said on standard error.

Its options are checked too (refused with a reason when wrong; --lang and the locale choose the
language, and the terms agreement for Korean; --seed fixes a match; a relative --writable is the
working directory's and keeps the records from run to run), and its fallbacks: started with no
display, a locale that is none of the 16 languages and an asset set without one script's font, it
renders headless in English and says each of the three once on standard error.

usage: modes_test.py PROGRAM WORK_DIR ASSET_DIR
Exit 0 passed, 1 failed.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SEED = "5"
# Game seconds that end any seeded match on automatic play (a four-player match needs minutes).
MATCH_SECONDS = 1500
# What the program may say on standard error in these runs; anything else is a failure.
EXPECTED_STDERR = (
    "D/main: torvanel library loaded",
)

failures = []


def check(ok, what, detail=""):
    if not ok:
        failures.append(what + ("\n" + detail[-3000:] if detail else ""))
    return ok


def where_line(data):
    """The one line the program says on every start: where its records and its host log are."""
    return "torvanel: records in %s, host log %s" % (data, os.path.join(data, "host.log"))


class Run:
    """One run of the program on a script: its trace, the last scene tree it dumped, its files."""

    def __init__(self, program, work, name, lines):
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir, exist_ok=True)
        script = os.path.join(self.dir, "play.script")
        with open(script, "w") as fh:
            fh.write("\n".join(["seed " + SEED] + lines) + "\n")
        data = os.path.join(self.dir, "data")
        shutil.rmtree(data, ignore_errors=True)
        env = dict(os.environ, LANG="en_US.UTF-8")
        env.pop("LC_ALL", None)
        env.pop("LC_MESSAGES", None)
        p = subprocess.run([program, "--headless", "--trace", "--writable", data, "--script", script],
                           capture_output=True, text=True, timeout=600, env=env)
        self.name, self.rc, self.out, self.err = name, p.returncode, p.stdout, p.stderr
        self.host_log = read(os.path.join(data, "host.log"))
        last = self.out.rfind("\nScene ")
        self.tree = self.out[last + 1:] if last >= 0 else ""
        check(self.rc == 0, "%s: the program exited with %d" % (name, self.rc), self.err + self.out)
        errors = [l for l in self.out.splitlines() if re.match(r"[\d.]+ error ", l)]
        check(not errors, "%s: script errors" % name, "\n".join(errors))
        said = [l for l in self.err.splitlines() if l not in EXPECTED_STDERR]
        check(said == [where_line(data)], "%s: standard error says more (or less) than where the files are" % name,
              "\n".join(said))

    def scenes(self):
        return re.findall(r"^[\d.]+ scene (\w+)$", self.out, re.M)

    def button(self, picture):
        """The design position of the enabled, visible button showing `picture` in the last dump."""
        for line in self.tree.splitlines():
            m = re.match(r"\s*MenuItem\w* .*pos=([-\d.]+),([-\d.]+) .*visible=1 pic=(\S+) id=\d+ enabled=1",
                         line)
            if m and m.group(3).endswith("/" + picture):
                return "tap %s %s" % (m.group(1), m.group(2))
        check(False, "%s: no button %s on the screen" % (self.name, picture), self.tree)
        return None


def read(path):
    try:
        with open(path, errors="replace") as fh:
            return fh.read()
    except OSError:
        return ""


def png_size(path):
    try:
        with open(path, "rb") as fh:
            head = fh.read(24)
    except OSError:
        return None
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class Player:
    """Builds a script step by step: each step finds its button in the screen the last step left."""

    def __init__(self, program, work, name):
        self.program, self.work, self.name = program, work, name
        self.lines = ["launch", "advance 1.5"]

    def run(self, extra=()):
        return Run(self.program, self.work, self.name, self.lines + list(extra) + ["dump"])

    def tap(self, picture, then=1.5):
        line = self.run().button(picture)
        if line is None:
            return False
        self.lines += [line, "advance %g" % then]
        return True

    def add(self, *lines):
        self.lines += list(lines)


def play_to_result_and_back(p, autos):
    """Switches every listed piece to automatic play, waits for the result, goes back to the menu."""
    for pic in autos:
        if not p.tap(pic, then=0.1):
            return
    p.add("advance %d" % MATCH_SECONDS, "records", "screenshot " + os.path.join(p.work, p.name + ".png"))
    result = p.run()
    if not check('"RESULT" "VIEW" "RESULT_VIEW"' in result.out, "%s: no result screen" % p.name, result.out):
        return
    check("analytics event RESULT VIEW RESULT_VIEW" in result.host_log, "%s: the result is not in host.log" % p.name,
          result.host_log)
    check(png_size(os.path.join(p.work, p.name + ".png")) == (480, 800), "%s: no 480 x 800 screenshot" % p.name)
    if p.tap("game_btn_menu.png"):
        back = p.run()
        check(back.scenes()[-2:] == ["TorvanelScene", "MainMenuScene"], "%s: the result's menu button" % p.name,
              "\n".join(back.scenes()))
    return result


def computer(program, work):
    p = Player(program, work, "computer")
    if not p.tap("mainmenu_btn_computer_0.png"):
        return
    result = play_to_result_and_back(p, ["game_unit_me.png"])
    if result:
        check(re.search(r"^record SaveKind_(Win|Lose)Count 1$", result.out, re.M) is not None,
              "computer: the result is not recorded", result.out)


def local(program, work, players):
    p = Player(program, work, "local%d" % players)
    if not p.tap("mainmenu_btn_single_0.png", then=0.5):
        return
    if not p.tap("mainmenu_btn_%dp.png" % players, then=0.1) or not p.tap("mainmenu_btn_play.png"):
        return
    board = p.run()
    check(board.scenes()[-1:] == ["TorvanelScene"], "local%d: no board" % players, "\n".join(board.scenes()))
    play_to_result_and_back(p, ["game_unit_pon%d.png" % (i + 1) for i in range(players)])


def survival(program, work):
    # The tip's OK starts the match; the first turn banner covers the board for 1.4 s after the
    # start message, then the player's auto button plays the match to its result.
    p = Player(program, work, "survival")
    if not p.tap("mainmenu_btn_survival_0.png") or not p.tap("survival_btn_ok.png", then=2.2):
        return
    result = play_to_result_and_back(p, ["game_unit_me.png"])
    if result:
        check(re.search(r"^record SaveKind_ServivialTopPoint [1-9][0-9]*$", result.out, re.M) is not None,
              "survival: the top score is not recorded", result.out)
    # In the middle of a match, the back key and the pause popup's menu button lead home.
    p = Player(program, work, "survival_pause")
    if not p.tap("mainmenu_btn_survival_0.png") or not p.tap("survival_btn_ok.png", then=2.2):
        return
    p.add("tap 240 62", "advance 30", "key back", "advance 0.5")
    if p.tap("gamepopup_btn_menu.png"):
        home = p.run()
        check(home.scenes()[-2:] == ["TorvanelScene", "MainMenuScene"], "survival: no way back to the menu",
              "\n".join(home.scenes()))


def online(program, work):
    p = Player(program, work, "online")
    if not p.tap("mainmenu_btn_control.png", then=1.0) or not p.tap("mainmenu_side_signin.png", then=5.0):
        return
    # Signing in is the phone's game service: the desktop host logs the wish and says it cannot.
    p.add("key back", "advance 1.0")
    after = p.run()
    check("message 50 0 sign in" in after.host_log, "online: the sign-in request is not in host.log",
          after.host_log)
    check("toast " in after.host_log, "online: the player is not told that online play is not here",
          after.host_log)
    check(after.scenes()[-1:] == ["MainMenuScene"], "online: not on the menu", "\n".join(after.scenes()))


def fallbacks(program, work, assets):
    """No display, an unknown locale and a missing font: the program plays on and says each once."""
    own = os.path.join(work, "assets")
    os.makedirs(os.path.join(own, "fonts"))
    for entry in os.listdir(assets):
        if entry != "fonts":
            os.symlink(os.path.join(assets, entry), os.path.join(own, entry))
    for entry in os.listdir(os.path.join(assets, "fonts")):
        if entry != "Garuda.ttf":  # the Thai font
            os.symlink(os.path.join(assets, "fonts", entry), os.path.join(own, "fonts", entry))
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "sv_SE.UTF-8"
    data = os.path.join(work, "fallback-data")
    p = subprocess.run([program, "--trace", "--writable", data, "--assets", own], capture_output=True, text=True,
                       timeout=300, env=env)
    said = p.stderr.splitlines()
    check(p.returncode == 0, "fallbacks: the program exited with %d" % p.returncode, p.stderr)
    for what in ("no display", "the locale sv_SE.UTF-8", "font for thai missing"):
        check(sum(1 for l in said if what in l) == 1, "fallbacks: '%s' is not said exactly once" % what, p.stderr)
    check(png_size(os.path.join(data, "frame.png")) == (480, 800), "fallbacks: no headless frame", p.stderr)
    check(re.search(r"^[\d.]+ scene MainMenuScene$", p.stdout, re.M) is not None,
          "fallbacks: no main menu (English needs no terms agreement)", p.stdout)
    unexpected = [l for l in said if l not in EXPECTED_STDERR and not l.startswith("torvanel: ")]
    check(not unexpected, "fallbacks: other libraries talk on standard error", "\n".join(unexpected))


def plain_run(program, work, args, lines=None, lang="en_US.UTF-8"):
    """The program with `args` (and a script of `lines`): (exit code, standard output, error)."""
    if lines is not None:
        script = os.path.join(work, "options.script")
        with open(script, "w") as fh:
            fh.write("\n".join(lines) + "\n")
        args = args + ["--script", script]
    env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES")}
    env["LANG"] = lang
    p = subprocess.run([program, "--trace", "--writable", os.path.join(work, "options-data")] + args,
                       capture_output=True, text=True, timeout=300, env=env)
    shutil.rmtree(os.path.join(work, "options-data"), ignore_errors=True)
    return p.returncode, p.stdout, p.stderr


def options(program, work):
    """Bad options are refused with a reason; the language and the seed do what they say."""
    refused = [
        (["--seed", "x"], "--seed wants"), (["--seed", "4294967296"], "--seed wants"),
        (["--lang", "16"], "--lang wants"), (["--lang", "sv"], "--lang wants"),
        (["--speed", "0"], "--speed wants"), (["--bogus"], "usage:"), (["--script"], "usage:"),
    ]
    for args, said in refused:
        rc, out, err = plain_run(program, work, ["--headless"] + args)
        check(rc == 2 and said in err, "options %s: want exit 2 and '%s'" % (args, said), "%d\n%s" % (rc, err))
    rc, out, err = plain_run(program, work, ["--help"])
    check(rc == 0 and "--script FILE" in out, "options --help", out + err)
    rc, out, err = plain_run(program, work, ["--headless", "--script", os.path.join(work, "no-such.script")])
    check(rc == 1 and "cannot read" in err, "options: a script that cannot be read", err)

    # The terms agreement is shown to Korean users only: by the locale, or by --lang, which wins.
    first = ["launch", "advance 1.5"]
    for args, lang, scene in ((["--lang", "ko"], "en_US.UTF-8", "AgreeLayer"),
                              (["--lang", "1"], "C", "AgreeLayer"),
                              ([], "ko_KR.UTF-8", "AgreeLayer"),
                              (["--lang", "0"], "ko_KR.UTF-8", "MainMenuScene"),
                              ([], "de_DE.UTF-8", "MainMenuScene")):
        rc, out, err = plain_run(program, work, ["--headless"] + args, first, lang)
        scenes = re.findall(r"^[\d.]+ scene (\w+)$", out, re.M)
        check(rc == 0 and scenes[-1:] == [scene], "language %s with LANG=%s: want %s" % (args, lang, scene),
              "\n".join(scenes) + "\n" + err)

    # --seed fixes the whole match; another seed plays another one.
    match = ["launch", "advance 1.5", "tap 137 472", "advance 1.5", "tap 48 48", "advance 60"]
    traces = [plain_run(program, work, ["--headless", "--seed", seed], match)[1] for seed in ("9", "9", "10")]
    check(traces[0] == traces[1] and "dice" in traces[0], "--seed 9 twice: the same match", traces[0][-2000:])
    check(traces[0] != traces[2], "--seed 9 and --seed 10: the same match")


def quiet_terminal(program, work):
    """Without --trace the terminal gets one line, where the records and the log are; a script line
    that cannot run is still said, on standard error. With --trace the trace is on standard output."""
    data = os.path.join(work, "quiet-data")
    script = os.path.join(work, "quiet.script")
    with open(script, "w") as fh:
        fh.write("launch\nadvance 1.5\nbogus 1\ndump\n")
    env = dict(os.environ, LANG="en_US.UTF-8")
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    for trace in (False, True):
        args = [program, "--headless", "--writable", data, "--script", script] + (["--trace"] if trace else [])
        p = subprocess.run(args, capture_output=True, text=True, timeout=300, env=env)
        said = [l for l in p.stderr.splitlines() if l not in EXPECTED_STDERR]
        check(p.returncode == 0, "quiet terminal: the program exited with %d" % p.returncode, p.stderr)
        check(said[:1] == [where_line(data)], "quiet terminal: the first line says where the files are",
              p.stderr)
        if trace:
            check(re.search(r"^[\d.]+ scene MainMenuScene$", p.stdout, re.M) and "\nScene " in p.stdout,
                  "--trace: the trace and the dump are on standard output", p.stdout[-2000:])
            check(re.search(r"^[\d.]+ error unknown command", p.stdout, re.M) is not None and said[1:] == [],
                  "--trace: the bad line is in the trace, and nothing more on standard error",
                  p.stdout[-2000:] + p.stderr)
        else:
            check(p.stdout == "", "without --trace: nothing on standard output", p.stdout[-2000:])
            check(len(said) == 2 and said[1].startswith("torvanel: script: error unknown command"),
                  "without --trace: the bad line is said on standard error, alone", p.stderr)


def relative_writable(program, work):
    """--writable given relative to the working directory: the records and host.log live there,
    and the second run goes on from the records of the first (its launch count is 2)."""
    home = os.path.join(work, "relative-home")
    os.makedirs(home)
    script = os.path.join(work, "relative.script")
    with open(script, "w") as fh:
        fh.write("launch\nadvance 2\nrecords\n")
    env = dict(os.environ, LANG="en_US.UTF-8")
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    for launch in ("1", "2"):
        p = subprocess.run([program, "--headless", "--trace", "--writable", "data", "--script", script], cwd=home,
                           capture_output=True, text=True, timeout=300, env=env)
        check(p.returncode == 0 and "record SaveKind_GameStartCount %s\n" % launch in p.stdout,
              "relative --writable, launch %s: the records go on from the last run" % launch, p.stdout + p.stderr)
    check("<string>2</string>" in read(os.path.join(home, "data", "GameData.plist")),
          "relative --writable: the record file is not in the working directory's data/")
    check(read(os.path.join(home, "data", "host.log")) != "",
          "relative --writable: host.log is not in the working directory's data/")


def unsaved_records(program, work):
    """A record file that cannot be written (a directory stands in its place): the first failed
    save is said once, on standard error and in host.log, and the game plays on."""
    data = os.path.join(work, "unsaved-data")
    os.makedirs(os.path.join(data, "GameData.plist"))
    script = os.path.join(work, "unsaved.script")
    with open(script, "w") as fh:
        fh.write("seed %s\nlaunch\nadvance 4\n" % SEED)
    env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "en_US.UTF-8"
    p = subprocess.run([program, "--headless", "--trace", "--writable", data, "--script", script],
                       capture_output=True, text=True, timeout=300, env=env)
    what = "cannot save the records to %s" % os.path.join(data, "GameData.plist")
    check(p.returncode == 0, "unsaved records: the program exited with %d" % p.returncode, p.stderr)
    check(sum(1 for l in p.stderr.splitlines() if what in l) == 1,
          "unsaved records: the failed save is not said once on standard error", p.stderr)
    host_log = read(os.path.join(data, "host.log"))
    check(sum(1 for l in host_log.splitlines() if what in l) == 1,
          "unsaved records: the failed save is not said once in host.log", host_log)
    check(re.search(r"^[\d.]+ scene MainMenuScene$", p.stdout, re.M) is not None,
          "unsaved records: no main menu", p.stdout[-2000:])


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    program, base, assets = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
    os.makedirs(base, exist_ok=True)
    work = tempfile.mkdtemp(prefix="modes-", dir=base)
    computer(program, work)
    for players in (2, 3, 4):
        local(program, work, players)
    survival(program, work)
    online(program, work)
    fallbacks(program, work, assets)
    options(program, work)
    quiet_terminal(program, work)
    relative_writable(program, work)
    unsaved_records(program, work)
    for f in failures:
        print("FAILED:", f)
    if failures:
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("passed: every mode of the menu")
    return 0


if __name__ == "__main__":
    sys.exit(main())
