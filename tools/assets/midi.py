"""A Standard MIDI File writer (format 1) for the scores of the title tune and the effects.

A score is a list of parts; a part is one instrument on one channel and a list of notes. Times are
in beats (quarter notes) and become ticks of TICKS per beat, so the same score always gives the
same bytes.
"""
import struct

TICKS = 480
DRUMS = 9  # the General MIDI percussion channel (channel 10 to a musician)

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """MIDI note number of a name such as "C4" (60), "F#3" or "Bb5"; a number passes through."""
    if isinstance(name, int):
        return name
    semis = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    return 12 * (int(rest) + 1) + semis


class Part:
    """One instrument (General MIDI program 0..127) on one channel; notes at beat times."""

    def __init__(self, channel, program=0, volume=100, pan=64, reverb=40, chorus=0, bend_range=2):
        self.channel, self.program = channel, program
        self.volume, self.pan, self.reverb, self.chorus, self.bend_range = volume, pan, reverb, chorus, bend_range
        self.events = []  # (tick, order, bytes)

    def note(self, start, length, note, velocity=90):
        on = int(round(start * TICKS))
        off = max(on + 1, int(round((start + length) * TICKS)))
        n = pitch(note)
        # Note-offs sort before note-ons at the same tick, so a repeated note restarts cleanly.
        self.events.append((on, 2, bytes([0x90 | self.channel, n, velocity])))
        self.events.append((off, 0, bytes([0x80 | self.channel, n, 0])))
        return self

    def bend(self, at, semitones):
        """Pitch bend to `semitones` from the note (within the part's bend range) at beat `at`."""
        value = int(round(8192 + 8191 * max(-1.0, min(1.0, semitones / self.bend_range))))
        self.events.append((int(round(at * TICKS)), 1, bytes([0xE0 | self.channel, value & 0x7F, value >> 7])))
        return self

    def controller(self, at, number, value):
        self.events.append((int(round(at * TICKS)), 1, bytes([0xB0 | self.channel, number, value])))
        return self

    def setup(self):
        c = self.channel
        out = [bytes([0xB0 | c, 7, self.volume]), bytes([0xB0 | c, 10, self.pan]),
               bytes([0xB0 | c, 91, self.reverb]), bytes([0xB0 | c, 93, self.chorus]),
               # Pitch-bend range by RPN 0.
               bytes([0xB0 | c, 101, 0]), bytes([0xB0 | c, 100, 0]), bytes([0xB0 | c, 6, self.bend_range]),
               bytes([0xB0 | c, 38, 0]), bytes([0xB0 | c, 101, 127]), bytes([0xB0 | c, 100, 127])]
        if c != DRUMS:
            out.append(bytes([0xC0 | c, self.program]))
        return out


def _varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def _track(events, end_tick):
    data = b""
    now = 0
    for tick, _, body in sorted(events, key=lambda e: (e[0], e[1])):
        data += _varlen(tick - now) + body
        now = tick
    data += _varlen(max(0, end_tick - now)) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def song(parts, bpm, end_beats):
    """The file's bytes: a tempo track, then one track per part; every track ends at `end_beats`
    (so what still sounds at the last note-off, a reverb's tail, is rendered too)."""
    end = int(round(end_beats * TICKS))
    tempo = int(round(60_000_000 / bpm))
    tracks = [_track([(0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big"))], end)]
    for p in parts:
        tracks.append(_track([(0, 0, e) for e in p.setup()] + p.events, end))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS)
    return header + b"".join(tracks)
