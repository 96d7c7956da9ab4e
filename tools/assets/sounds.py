"""The sound effects and the title tune, synthesised with sox into Ogg Vorbis files.

A recipe is a list of parts played one after the other; each part is the argument list of one
`sox -n` synthesis (synth and its effects). The title tune is composed here note by note.
"""
import os
import subprocess
import tempfile

RATE = "44100"
# -R: sox's noise and dither from a fixed seed, so the same recipe always gives the same file.
SOX = ["sox", "-R", "-V1"]


def note(name):
    """Frequency of a note name such as "C4", "F#3" or "Bb5"."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    semis += (int(rest) - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def tone(freq, dur, wave="sine", vol=0.6, fade_out=None, extra=()):
    fo = dur * 0.6 if fade_out is None else fade_out
    return ["synth", f"{dur:.4f}", wave, f"{freq:.2f}", "fade", "0.005", f"{dur:.4f}", f"{fo:.4f}",
            "vol", str(vol)] + list(extra)


def sweep(f0, f1, dur, wave="sine", vol=0.6, extra=()):
    return ["synth", f"{dur:.4f}", wave, f"{f0:.1f}:{f1:.1f}", "fade", "0.005", f"{dur:.4f}", f"{dur * 0.3:.4f}",
            "vol", str(vol)] + list(extra)


def noise(dur, color="whitenoise", vol=0.5, extra=()):
    return ["synth", f"{dur:.4f}", color, "fade", "0.002", f"{dur:.4f}", f"{dur * 0.8:.4f}", "vol", str(vol)] + list(extra)


def silence(dur):
    return ["trim", "0", f"{dur:.4f}"]


def arpeggio(names, dur, wave="pluck", vol=0.6):
    return [tone(note(n), dur, wave, vol, fade_out=dur * 0.4) for n in names]


SOUNDS = {
    "sound/button.ogg": [sweep(1500, 800, 0.07, "sine", 0.7)],
    "sound/start_game.ogg": arpeggio(["C5", "E5", "G5"], 0.11) + [tone(note("C6"), 0.35, "pluck", 0.7)],
    "sound/goal.ogg": arpeggio(["G4", "C5", "E5", "G5"], 0.1, "square", 0.25)
    + [tone(note("C6"), 0.5, "square", 0.3, extra=["tremolo", "8", "40"])],
    "sound/cursor_move.ogg": [tone(note("A5"), 0.07, "pluck", 0.6, fade_out=0.05)],
    "sound/dice_up.ogg": [noise(0.05, "pinknoise", 0.5, ["highpass", "2000"]), silence(0.03),
                          noise(0.04, "pinknoise", 0.4, ["highpass", "2500"]), silence(0.04),
                          noise(0.05, "pinknoise", 0.45, ["highpass", "1800"]), silence(0.03),
                          noise(0.04, "pinknoise", 0.35, ["highpass", "2200"])],
    "sound/dice_down.ogg": [tone(110, 0.16, "sine", 0.9, fade_out=0.14, extra=["bend", "0,-600,0.16"]),
                            noise(0.03, "brownnoise", 0.5, ["lowpass", "800"])],
    "sound/warning_popup.ogg": [tone(880, 0.14, "square", 0.25), tone(660, 0.14, "square", 0.25),
                                tone(880, 0.14, "square", 0.25), tone(660, 0.2, "square", 0.25)],
    "sound/up_level.ogg": [sweep(330, 1320, 0.55, "triangle", 0.6, ["tremolo", "18", "50"])],
    "sound/down_level.ogg": [sweep(900, 140, 0.8, "sawtooth", 0.3, ["lowpass", "2000", "tremolo", "9", "60"])],
    "sound/turn_over.ogg": [noise(0.35, "pinknoise", 0.5, ["bandpass", "1500", "600", "fade", "q", "0.15", "0.35",
                                                          "0.15"])],
    "sound/ghost_into.ogg": [sweep(220, 660, 0.6, "sine", 0.5, ["tremolo", "6", "70", "reverb", "40"])],
    "sound/ghost_move.ogg": [noise(0.18, "brownnoise", 0.6, ["lowpass", "900"])],
    "sound/ghost_attack.ogg": [noise(0.08, "whitenoise", 0.6, ["lowpass", "3000"]),
                               sweep(700, 200, 0.2, "square", 0.25)],
    "sound/you_attack.ogg": [tone(note("E4"), 0.22, "sawtooth", 0.3), tone(note("Eb4"), 0.22, "sawtooth", 0.3),
                             tone(note("D4"), 0.5, "sawtooth", 0.3, extra=["tremolo", "6", "40"])],
    "sound/slot_spin.ogg": [tone(1800, 0.03, "square", 0.25, fade_out=0.02), silence(0.02),
                            tone(1400, 0.03, "square", 0.2, fade_out=0.02)],
    "sound/slot_result.ogg": [tone(note("E6"), 0.12, "sine", 0.6), tone(note("E6"), 0.12, "sine", 0.6),
                              tone(note("B6"), 0.45, "sine", 0.6, extra=["tremolo", "10", "30"])],
    "sound/cross_attack.ogg": [noise(0.45, "brownnoise", 0.9, ["lowpass", "1200", "overdrive", "10"])],
    "sound/shield.ogg": [sweep(600, 1200, 0.5, "sine", 0.5, ["chorus", "0.6", "0.9", "50", "0.4", "0.25", "2", "-t",
                                                             "tremolo", "14", "40"])],
    "sound/suvival_result.ogg": arpeggio(["C5", "G4", "C5", "E5", "G5", "E5"], 0.12, "pluck", 0.6)
    + [tone(note("C6"), 0.6, "triangle", 0.6)],
    "sound/rullet_spin.ogg": [tone(2200, 0.02, "square", 0.2, fade_out=0.015), silence(0.05)] * 6,
    "sound/rullet_active.ogg": [sweep(600, 2400, 0.25, "sine", 0.5), tone(note("A6"), 0.25, "sine", 0.45)],
    "sound/net_join.ogg": [tone(note("G5"), 0.18, "sine", 0.6), tone(note("D6"), 0.35, "sine", 0.6)],
    "sound/net_time.ogg": [tone(1200, 0.04, "sine", 0.6, fade_out=0.03), silence(0.3),
                           tone(900, 0.04, "sine", 0.6, fade_out=0.03)],
}

MUSIC = "sound/title_bgm.ogg"

# The title tune: 12 bars of 4/4 at 120 beats a minute (24 s), a bouncy melody in C major over a
# plucked bass; the last bar leads back into the first so the loop is seamless.
BEAT = 0.5
CHORDS = ["C", "G", "Am", "F", "C", "F", "G", "C", "Am", "F", "G", "G"]
CHORD_TONES = {"C": ["C", "E", "G"], "G": ["G", "B", "D"], "Am": ["A", "C", "E"], "F": ["F", "A", "C"]}
# Per bar: eight eighth-note steps as indexes into the chord's tones (3 = root an octave up,
# None = rest).
RHYTHMS = [[0, 1, 2, 1, 3, None, 2, 1], [2, None, 1, 2, 3, 2, 1, None], [0, 2, 1, 2, 3, 3, 2, None],
           [1, 0, 1, 2, 3, None, 1, 0]]


def melody_parts():
    parts = []
    for bar, chord in enumerate(CHORDS):
        tones = CHORD_TONES[chord]
        for step in RHYTHMS[bar % len(RHYTHMS)]:
            d = BEAT / 2
            if step is None:
                parts.append(["synth", f"{d:.4f}", "sine", "0", "vol", "0"])
                continue
            name = tones[step % 3] + ("6" if step == 3 else "5")
            parts.append(tone(note(name), d, "pluck", 0.55, fade_out=d * 0.5))
    return parts


def bass_parts():
    parts = []
    for chord in CHORDS:
        root = CHORD_TONES[chord][0]
        for k in range(4):
            octave = "2" if k % 2 == 0 else "3"
            parts.append(tone(note(root + octave), BEAT, "pluck", 0.7, fade_out=BEAT * 0.6))
    return parts


def _render(parts, out_wav, tmp):
    files = []
    for i, args in enumerate(parts):
        f = os.path.join(tmp, f"{os.path.basename(out_wav)}.{i}.wav")
        subprocess.run(SOX + ["-n", "-r", RATE, "-c", "1", "-b", "16", f] + args, check=True)
        files.append(f)
    if len(files) == 1:
        os.replace(files[0], out_wav)
    else:
        subprocess.run(SOX + files + [out_wav], check=True)


def make_sound(path, out_path):
    """Renders one named sound to out_path (an .ogg file)."""
    with tempfile.TemporaryDirectory() as tmp:
        if path == MUSIC:
            mel, bass = os.path.join(tmp, "melody.wav"), os.path.join(tmp, "bass.wav")
            _render(melody_parts(), mel, tmp)
            _render(bass_parts(), bass, tmp)
            subprocess.run(SOX + ["-m", mel, bass, "-C", "3", out_path, "norm", "-3"], check=True)
            return
        wav = os.path.join(tmp, "all.wav")
        _render(SOUNDS[path], wav, tmp)
        subprocess.run(SOX + [wav, "-C", "4", out_path, "norm", "-2", "pad", "0", "0.02"], check=True)


ALL_SOUNDS = [MUSIC] + list(SOUNDS)
