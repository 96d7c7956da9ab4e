#!/usr/bin/env python3
"""The desktop host's own screens in a real window under Xvfb, with real mouse and keyboard events.

Starts a private X server and the game in it; opens the side bar, clicks the invitation card's name
field and types a name with the keyboard (a wrong letter taken back with Backspace, which must not
act as the back key while the name is typed), sends it with Return and waits for the host's log to
name it; then opens the achievements from the menu, closes them with Escape and checks that the
same key was not also the menu's (the exit popup opens only at the next Escape). Where to click
comes from the scene tree that the same program dumps headless. Every wait is on a line of the
game's trace or log, bounded.

usage: host_screens_window_test.py PROGRAM WORK_DIR
Exit 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from window_test import DESIGN_H, DESIGN_W, SEED, SKIP, fail, positions, read, run_headless, wait_for

NAME_FIELD = 2  # the host's button ids (programs/hostscreens/HostScreens.cpp)
SIDEBAR, ACHIEVEMENTS = 11, 4  # the menu's (menu/MenuConstants.h)
POPUP_OPENED = "message 80 0"


def probe(program, work):
    """The side bar's button, the achievements button and the name field, as the headless game shows them."""
    menu = run_headless(program, work, ["launch", "advance 1.5", "dump"])
    sidebar, achievements = positions(menu, SIDEBAR), positions(menu, ACHIEVEMENTS)
    if not sidebar or not achievements:
        fail("no side bar or achievements button in the menu's scene tree:\n" + menu[-3000:])
    shown = run_headless(program, work, ["launch", "advance 1.5", "tap %g %g" % sidebar[0], "advance 1", "dump"])
    field = positions(shown, NAME_FIELD)
    if not field:
        fail("no name field over the side bar:\n" + shown[-3000:])
    # The host's screens are drawn last: the last button of that id is theirs.
    return sidebar[0], achievements[0], field[-1]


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
    work = tempfile.mkdtemp(prefix="host-screens-", dir=base)
    sidebar, achievements, field = probe(program, work)

    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "640x1024x24", "-nolisten", "tcp"],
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
        log = os.path.join(data, "host.log")
        with open(trace, "w") as out, open(errors, "w") as err:
            game = subprocess.Popen([program, "--trace", "--writable", data, "--seed", SEED, "--lang", "0"],
                                    stdout=out, stderr=err, env=env)
        logs = (trace, errors, log)

        def xdo(*args):
            return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True,
                                  timeout=30).stdout

        wait_for(lambda: "scene MainMenuScene" in read(trace), 30, "the main menu", *logs)
        window = wait_for(lambda: xdo("search", "--name", "^Torvanel$").split(), 30, "the window", *logs)[0]
        geometry = dict(re.findall(r"(\w+)=(\d+)", xdo("getwindowgeometry", "--shell", window)))
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        xdo("windowactivate", "--sync", window)

        def clicks():
            return read(trace).count("sound sound/button.ogg")

        def click(design, what):
            """Clicks a button and waits for its click sound: the game has taken it."""
            before = clicks()
            scale = min(width / DESIGN_W, height / DESIGN_H)
            left, top = (width - DESIGN_W * scale) / 2, (height - DESIGN_H * scale) / 2
            x, y = round(left + design[0] * scale), round(top + (DESIGN_H - design[1]) * scale)
            xdo("mousemove", "--window", window, str(x), str(y), "click", "1")
            wait_for(lambda: clicks() > before, 30, "the click on " + what, *logs)

        def key(name):
            xdo("key", "--window", window, name)

        def back_key(what):
            """Escape as the game's back key: the menu clicks whatever the key does there."""
            before = clicks()
            key("Escape")
            wait_for(lambda: clicks() > before, 30, what, *logs)

        # The invitation: typed, a letter taken back, sent with Return. Without online play the
        # host says so and the name stays in the field.
        wait_for(lambda: "message 81 0" in read(log), 30, "the menu's first frames", *logs)
        click(sidebar, "the side bar's button")
        click(field, "the name field")
        xdo("type", "--window", window, "--delay", "20", "Bex")
        key("BackSpace")
        xdo("type", "--window", window, "--delay", "20", "n")
        key("Return")
        wait_for(lambda: "invite Ben" in read(log), 30, "the invitation of Ben in the host's log", *logs)
        if re.findall(r" invite (\S+)", read(log)) != ["Ben"]:
            fail("the name went out wrong", *logs)

        # Escape first ends the typing (the field takes it, nothing clicks), then is the back key
        # again: the side bar goes.
        key("Escape")
        back_key("the side bar hidden by the back key")
        if POPUP_OPENED in read(log):
            fail("the first Escape reached the menu while the name was typed", *logs)

        # The achievements: Escape closes the list, and only the list.
        click(achievements, "the achievements button")
        wait_for(lambda: "show achievements" in read(log), 30, "the achievements asked for", *logs)
        back_key("the list closed by the back key")
        if POPUP_OPENED in read(log):
            fail("the back key that closed the list also opened the exit popup", *logs)
        key("Escape")
        wait_for(lambda: POPUP_OPENED in read(log), 30, "the exit popup at the next back key", *logs)

        game.terminate()
        rc = game.wait(timeout=30)
        game = None
        if rc != 0:
            fail("the game exited with %d" % rc, *logs)
        print("passed: a name typed and sent, a list closed by the back key alone")
        return 0
    finally:
        if game:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
