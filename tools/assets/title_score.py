"""The score of the title tune: 16 bars of 4/4 at 120 beats a minute (32 s), a bouncy tune in C
major for marimba over plucked strings, a round bass and light drums, with a glockenspiel joining
the melody in the second half. The last bar leads back into the first: the tune loops.

Notation, one string per part: notes as NAME:BEATS ("E5:0.5"), chords as NAME+NAME:BEATS
("C4+E4+G4:0.5"), rests as r:BEATS; bars are separated by "|" (which the reader checks: every bar
holds four beats). Drum parts name General MIDI percussion notes by number ("36:1").
"""

BPM = 120
BARS = 16
BEATS_PER_BAR = 4

CHORDS = ["C", "G", "Am", "F", "C", "F", "G", "C", "F", "G", "Em", "Am", "F", "G", "C", "G7"]

MELODY = """
E5:0.5 G5:0.5 C6:1 G5:0.5 E5:0.5 G5:1 | D5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 D5:1 |
C5:0.5 E5:0.5 A5:1 G5:0.5 E5:0.5 C5:1 | F5:1 A5:0.5 G5:0.5 F5:1 E5:0.5 D5:0.5 |
E5:0.5 G5:0.5 C6:1 D6:0.5 C6:0.5 G5:1 | A5:0.5 C6:0.5 F6:1 E6:0.5 D6:0.5 C6:1 |
B5:0.5 A5:0.5 G5:1 D5:0.5 E5:0.5 F5:1 | E5:1.5 D5:0.5 C5:1 r:1 |
A4:0.5 C5:0.5 F5:1 F5:0.5 G5:0.5 A5:1 | B4:0.5 D5:0.5 G5:1 G5:0.5 A5:0.5 B5:1 |
G5:0.5 E5:0.5 B4:1 E5:0.5 G5:0.5 B5:1 | A5:1.5 G5:0.5 E5:1 C5:1 |
F5:0.5 E5:0.5 F5:0.5 A5:0.5 C6:1 A5:1 | G5:0.5 F#5:0.5 G5:0.5 B5:0.5 D6:1 B5:1 |
C6:1 G5:0.5 E5:0.5 C5:1 E5:1 | D5:0.5 E5:0.5 F5:0.5 G5:0.5 B5:1 D5:1
"""

# Chord tones of the off-beat strings, and the bass's root and fifth, by chord.
VOICINGS = {"C": "C4+E4+G4", "G": "B3+D4+G4", "Am": "C4+E4+A4", "F": "C4+F4+A4", "Em": "B3+E4+G4",
            "G7": "B3+F4+G4"}
BASS_NOTES = {"C": ("C2", "G2"), "G": ("G2", "D3"), "Am": ("A2", "E3"), "F": ("F2", "C3"), "Em": ("E2", "B2"),
              "G7": ("G2", "F2")}


def strings():
    """Off-beat stabs: rest, chord, four times a bar."""
    return " | ".join(" ".join(f"r:0.5 {VOICINGS[c]}:0.5" for _ in range(4)) for c in CHORDS)


def bass():
    """Root, fifth, root an octave up, fifth: a walking bounce."""
    bars = []
    for c in CHORDS:
        root, fifth = BASS_NOTES[c]
        up = root[:-1] + str(int(root[-1]) + 1)
        bars.append(f"{root}:1 {fifth}:1 {up}:1 {fifth}:1")
    return " | ".join(bars)


KICK, SIDE_STICK, HAT, TAMBOURINE, CRASH = 36, 37, 42, 54, 49


def drums():
    """Kick on one and three, side stick on two and four, hi-hat eighths; a tambourine and a
    crash mark the second half."""
    kick = " | ".join([f"{KICK}:2 {KICK}:2"] * BARS)
    stick = " | ".join([f"r:1 {SIDE_STICK}:1 r:1 {SIDE_STICK}:1"] * BARS)
    hat = " | ".join([" ".join([f"{HAT}:0.5"] * 8)] * BARS)
    tambourine = " | ".join(["r:4"] * 8 + [f"r:1 {TAMBOURINE}:1 r:1 {TAMBOURINE}:1"] * 8)
    crash = " | ".join(["r:4"] * 8 + [f"{CRASH}:4"] + ["r:4"] * 7)
    return kick, stick, hat, tambourine, crash


def glockenspiel():
    """The melody of the second half an octave up; silent in the first."""
    bars = MELODY.split("|")
    second = []
    for bar in bars[8:]:
        tokens = []
        for tok in bar.split():
            name, beats = tok.split(":")
            if name != "r":
                name = name[:-1] + str(int(name[-1]) + 1)
            tokens.append(f"{name}:{beats}")
        second.append(" ".join(tokens))
    return " | ".join(["r:4"] * 8 + second)


# (name, General MIDI program, channel, volume, pan, reverb, velocity, notation)
def parts():
    kick, stick, hat, tambourine, crash = drums()
    return [
        ("melody", 12, 0, 112, 64, 50, 100, MELODY),           # marimba
        ("glockenspiel", 9, 1, 70, 80, 60, 80, glockenspiel()),
        ("strings", 45, 2, 84, 44, 50, 80, strings()),          # pizzicato strings
        ("bass", 32, 3, 108, 64, 20, 100, bass()),              # acoustic bass
        ("kick", 0, 9, 96, 64, 10, 96, kick),
        ("stick", 0, 9, 96, 70, 20, 70, stick),
        ("hat", 0, 9, 70, 84, 20, 52, hat),
        ("tambourine", 0, 9, 70, 40, 30, 60, tambourine),
        ("crash", 0, 9, 70, 64, 40, 70, crash),
    ]


def read(notation):
    """[(start beat, length in beats, [notes])] of a part's notation; rests give no entry."""
    out, at = [], 0.0
    for n, bar in enumerate(notation.split("|")):
        start = at
        for tok in bar.split():
            name, beats = tok.rsplit(":", 1)
            length = float(beats)
            if name != "r":
                notes = [int(x) if x.isdigit() else x for x in name.split("+")]
                out.append((at, length, notes))
            at += length
        if abs(at - start - BEATS_PER_BAR) > 1e-9:
            raise ValueError(f"bar {n + 1} holds {at - start} beats")
    if abs(at - BARS * BEATS_PER_BAR) > 1e-9:
        raise ValueError(f"the part lasts {at} beats, not {BARS * BEATS_PER_BAR}")
    return out
