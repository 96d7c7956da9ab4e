"""The title tune and the sound effects, played from scores by a General MIDI synthesiser.

Each score becomes a Standard MIDI File (midi.py), which FluidSynth renders offline with the
FluidR3 General MIDI sound font (Debian fluidsynth, fluid-soundfont-gm); sox then cuts, mixes down,
levels and encodes it into Ogg Vorbis: the effects to one loudness, the tune and the effects each
with their peaks 6.5 dB below full scale, so that an effect over the tune never passes it. Offline rendering and sox's fixed seed (-R) make the
same score give the same file, byte for byte.

The title tune (title_score.py) is rendered twice in a row and the second pass is kept, cut at
exactly its length in samples: its start then holds what still rings from the end of the tune,
so the file loops without a click or a gap. The effects are short scores here, in seconds.
"""
import array
import math
import os
import subprocess
import sys
import tempfile

import midi
import title_score

RATE = 44100
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
# -R: sox's noise and dither from a fixed seed, so the same input always gives the same file.
SOX = ["sox", "-R", "-V1"]
# Ogg Vorbis quality: the title tune in stereo, the effects in mono (a phone's budget).
MUSIC_QUALITY, EFFECT_QUALITY = "3", "4"

MUSIC = "sound/title_bgm.ogg"
# The mix: the tune and every effect peak 6.5 dB below full scale, so an effect over the tune
# never passes it (half of full scale each, with room for the codec's overshoot); the effects are
# levelled to one loudness (dBFS over their loudest 50 ms).
PEAK_CEILING_DB = -6.5
EFFECT_LOUDNESS_DB = -20.0
LIMIT_DB = 6.0


def fluidsynth(mid_path, wav_path):
    """Renders a MIDI file offline (as fast as it goes, no audio device) into a float WAV."""
    subprocess.run(["fluidsynth", "-n", "-i", "-q", "-r", str(RATE), "-g", "0.5", "-O", "float", "-T", "wav",
                    "-o", "synth.cpu-cores=1", "-F", wav_path, SOUND_FONT, mid_path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---------------------------------------------------------------- the title tune
def title_parts(passes):
    """The tune's parts, played `passes` times one after the other."""
    beats = title_score.BARS * title_score.BEATS_PER_BAR
    parts = []
    for _, program, channel, volume, pan, reverb, velocity, notation in title_score.parts():
        p = midi.Part(channel, program, volume=volume, pan=pan, reverb=reverb)
        for k in range(passes):
            for start, length, notes in title_score.read(notation):
                for n in notes:
                    # Plucked and struck notes ring a little short of their full value.
                    p.note(k * beats + start, length * 0.92, n, velocity)
        parts.append(p)
    return parts


def loop_samples():
    beats = title_score.BARS * title_score.BEATS_PER_BAR
    seconds = beats * 60 / title_score.BPM
    samples = seconds * RATE
    if abs(samples - round(samples)) > 1e-6:
        raise ValueError("the tune's length is not a whole number of samples: choose another tempo")
    return int(round(samples))


def make_music(out_path, tmp):
    beats = title_score.BARS * title_score.BEATS_PER_BAR
    mid, wav = os.path.join(tmp, "title.mid"), os.path.join(tmp, "title.wav")
    with open(mid, "wb") as f:
        f.write(midi.song(title_parts(2), title_score.BPM, 2 * beats + 4))
    fluidsynth(mid, wav)
    n = loop_samples()
    cut = os.path.join(tmp, "loop.wav")
    subprocess.run(SOX + [wav, cut, "trim", f"{n}s", f"{n}s"], check=True)
    encode_under_ceiling(cut, out_path, MUSIC_QUALITY, PEAK_CEILING_DB - levels(cut)[0])


# ---------------------------------------------------------------- the effects
# An effect: its length in seconds (the end fades out over `fade`), and its parts, each a General
# MIDI program (None: the percussion channel) with notes as (start s, length s, note, velocity).
# Optional: "bend" [(time s, semitones)] for the first part (bend range 12), "eq" extra sox effects.
def fx(length, *parts, fade=None, bend=None, eq=()):
    return {"length": length, "parts": parts, "fade": fade if fade is not None else min(0.2, length * 0.4),
            "bend": bend or [], "eq": list(eq)}


XYLOPHONE, GLOCKENSPIEL, MUSIC_BOX, VIBRAPHONE, MARIMBA = 13, 9, 10, 11, 12
TRUMPET, TROMBONE, BRASS, STRINGS, HARP, VOICES = 56, 57, 61, 48, 46, 53
ORCHESTRA_HIT, SQUARE, CRYSTAL, REVERSE_CYMBAL, WOODBLOCK, GUNSHOT, TIMPANI = 55, 80, 98, 119, 115, 127, 47
# Percussion notes.
KICK, SIDE_STICK, CLAP, LOW_TOM, CRASH, CRASH2, CABASA, MARACAS, CLAVES = 36, 37, 39, 45, 49, 57, 69, 70, 75
HI_WOOD, LOW_WOOD, TRIANGLE, FLOOR_TOM = 76, 77, 81, 41

EFFECTS = {
    "sound/button.ogg": fx(0.16, (WOODBLOCK, [(0, 0.05, "G5", 110)]), (None, [(0, 0.05, SIDE_STICK, 60)])),
    "sound/start_game.ogg": fx(1.3, (TRUMPET, [(0, 0.1, "C5", 100), (0.1, 0.1, "E5", 100),
                                               (0.2, 0.1, "G5", 105), (0.3, 0.6, "C6", 115)]),
                               (BRASS, [(0.3, 0.6, "C4", 95), (0.3, 0.6, "E4", 90), (0.3, 0.6, "G4", 90)]),
                               (None, [(0.3, 0.5, CRASH, 100), (0.3, 0.2, KICK, 110)])),
    "sound/goal.ogg": fx(1.5, (BRASS, [(0, 0.25, "G4", 100), (0.25, 0.25, "Eb4", 100), (0.5, 0.8, "C4", 105)]),
                         (TIMPANI, [(0.5, 0.8, "C3", 110)]), (None, [(0.5, 0.4, CRASH2, 80)])),
    "sound/cursor_move.ogg": fx(0.22, (XYLOPHONE, [(0, 0.05, "E6", 95)])),
    "sound/dice_up.ogg": fx(0.38, (None, [(t, 0.03, CABASA if i % 2 == 0 else MARACAS, 120 - 8 * i)
                                          for i, t in enumerate((0, 0.045, 0.09, 0.14, 0.19, 0.25))]),
                            fade=0.08),
    "sound/dice_down.ogg": fx(0.4, (None, [(0, 0.1, LOW_WOOD, 120), (0, 0.2, FLOOR_TOM, 110)]),
                              eq=["bass", "+4"]),
    "sound/warning_popup.ogg": fx(0.75, (SQUARE, [(0, 0.13, "A5", 90), (0.15, 0.13, "E5", 90),
                                                  (0.3, 0.13, "A5", 90), (0.45, 0.2, "E5", 90)])),
    "sound/up_level.ogg": fx(1.1, (HARP, [(i * 0.04, 0.3, n, 100) for i, n in enumerate(
        ["C4", "D4", "E4", "G4", "A4", "C5", "D5", "E5", "G5", "A5", "C6"])]),
                             (MUSIC_BOX, [(0.44, 0.5, "C6", 100)])),
    "sound/down_level.ogg": fx(1.1, (TROMBONE, [(0, 0.85, "C4", 110)]), bend=[(0.05, 0), (0.8, -12)]),
    "sound/turn_over.ogg": fx(0.75, (REVERSE_CYMBAL, [(0, 0.7, "C4", 100)])),
    "sound/ghost_into.ogg": fx(1.3, (VOICES, [(0, 1.0, "A3", 100), (0, 1.0, "E4", 90)]),
                               bend=[(0, -3), (0.9, 4)]),
    "sound/ghost_move.ogg": fx(0.45, (VOICES, [(0, 0.28, "G3", 100)]), bend=[(0, 0), (0.3, -3)]),
    "sound/ghost_attack.ogg": fx(0.9, (ORCHESTRA_HIT, [(0, 0.4, "C4", 120)]), (None, [(0, 0.5, CRASH2, 100)])),
    "sound/you_attack.ogg": fx(1.4, (TROMBONE, [(0, 0.2, "E4", 105), (0.24, 0.2, "Eb4", 105),
                                                (0.48, 0.2, "D4", 105), (0.72, 0.6, "Db4", 110)]),
                               bend=[(0.72, 0), (0.9, -0.5), (1.0, 0.3), (1.1, -0.5), (1.2, 0)]),
    "sound/slot_spin.ogg": fx(0.1, (None, [(0, 0.04, CLAVES, 110)]), fade=0.04),
    "sound/slot_result.ogg": fx(1.0, (GLOCKENSPIEL, [(0, 0.1, "E6", 110), (0.13, 0.1, "E6", 110),
                                                     (0.26, 0.5, "B6", 120)])),
    "sound/cross_attack.ogg": fx(1.1, (GUNSHOT, [(0, 0.4, "C3", 127)]), (TIMPANI, [(0, 0.8, "G2", 120)]),
                                 (None, [(0.02, 0.6, CRASH, 110), (0, 0.2, KICK, 127)]), eq=["bass", "+3"]),
    "sound/shield.ogg": fx(1.0, (CRYSTAL, [(0, 0.5, "C6", 100), (0.08, 0.5, "G6", 100), (0.16, 0.5, "C7", 100)])),
    "sound/suvival_result.ogg": fx(1.8, (TRUMPET, [(i * 0.12, 0.11, n, 100) for i, n in enumerate(
        ["C5", "G4", "C5", "E5", "G5", "E5"])] + [(0.72, 0.8, "C6", 110)]),
                                   (STRINGS, [(0.72, 0.8, "C4", 90), (0.72, 0.8, "G4", 85), (0.72, 0.8, "E5", 85)]),
                                   (None, [(0.72, 0.6, CRASH, 90)])),
    "sound/rullet_spin.ogg": fx(0.46, (None, [(i * 0.07, 0.03, HI_WOOD, 110 - 5 * i) for i in range(6)]),
                                fade=0.05),
    "sound/rullet_active.ogg": fx(1.0, (MUSIC_BOX, [(0, 0.1, "G5", 110), (0.07, 0.1, "C6", 110),
                                                    (0.14, 0.1, "E6", 110), (0.21, 0.5, "G6", 115)]),
                                  (None, [(0.21, 0.5, TRIANGLE, 90)])),
    "sound/net_join.ogg": fx(0.9, (VIBRAPHONE, [(0, 0.15, "G5", 105), (0.17, 0.5, "D6", 110)])),
    "sound/net_time.ogg": fx(0.5, (None, [(0, 0.04, HI_WOOD, 110), (0.34, 0.04, LOW_WOOD, 110)]), fade=0.1),
}


def effect_song(effect):
    """The effect's score as a MIDI file at 60 beats a minute (a beat is a second)."""
    parts = []
    channels = iter([c for c in range(16) if c != midi.DRUMS])
    for k, (program, notes) in enumerate(effect["parts"]):
        bends = effect["bend"] if k == 0 else []
        channel = midi.DRUMS if program is None else next(channels)
        p = midi.Part(channel, program or 0, volume=120, reverb=30, bend_range=12 if bends else 2)
        for start, length, note, velocity in notes:
            p.note(start, length, note, velocity)
        for at, semitones in bends:
            p.bend(at, semitones)
        parts.append(p)
    return midi.song(parts, 60, effect["length"] + 1.0)


def levels(path):
    """(peak dBFS, loudness dBFS) of a sound file: its loudness is the loudest 50 ms of it (RMS,
    windows a quarter of their length apart), what a listener hears of a short effect."""
    raw = subprocess.run(SOX + [path, "-t", "f32", "-c", "1", "-r", str(RATE), "-"], check=True,
                         capture_output=True).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    if sys.byteorder != "little":
        samples.byteswap()
    peak = max((abs(v) for v in samples), default=0.0)
    window = RATE // 20
    squares = [v * v for v in samples]
    loudest, total = 0.0, sum(squares[:window])
    for start in range(0, max(1, len(squares) - window + 1)):
        if start % (window // 4) == 0:
            loudest = max(loudest, total / window)
        if start + window < len(squares):
            total += squares[start + window] - squares[start]
    return 20 * math.log10(max(peak, 1e-9)), 10 * math.log10(max(loudest, 1e-18))


def make_effect(path, out_path, tmp):
    effect = EFFECTS[path]
    mid, wav, cut = (os.path.join(tmp, n) for n in ("effect.mid", "effect.wav", "cut.wav"))
    with open(mid, "wb") as f:
        f.write(effect_song(effect))
    fluidsynth(mid, wav)
    length, fade = effect["length"], effect["fade"]
    subprocess.run(SOX + [wav, cut, "remix", "-", "trim", "0", f"{length:.4f}"] + effect["eq"]
                   + ["fade", "t", "0", f"{length:.4f}", f"{fade:.4f}"], check=True)
    # Every effect as loud as the others, never above the ceiling. A sharp one (a click, a rattle)
    # whose peaks would pass it first goes through sox's limiter, raised by up to LIMIT_DB so that
    # the limiter rounds its peaks off; past that it stays a little quieter.
    peak, loudness = levels(cut)
    wanted = EFFECT_LOUDNESS_DB - loudness
    if wanted > PEAK_CEILING_DB - peak:
        limited = os.path.join(tmp, "limited.wav")
        push = min(wanted - (PEAK_CEILING_DB - peak), LIMIT_DB)
        subprocess.run(SOX + [cut, limited, "gain", "-n", "0", "gain", "-l", f"{push:.2f}"], check=True)
        cut = limited
        peak, loudness = levels(cut)
    encode_under_ceiling(cut, out_path, EFFECT_QUALITY,
                         min(EFFECT_LOUDNESS_DB - loudness, PEAK_CEILING_DB - peak))


def encode_under_ceiling(wav_path, out_path, quality, gain, effects=()):
    """Encodes with `gain` dB; the codec may overshoot the peaks it was given (a limited, squared
    peak most), so the file is measured as decoded and encoded again lower until it keeps under
    the ceiling."""
    for _ in range(4):
        subprocess.run(SOX + [wav_path, "-C", quality, out_path] + list(effects) + ["gain", f"{gain:.2f}"],
                       check=True)
        over = levels(out_path)[0] - PEAK_CEILING_DB
        if over <= 0.25:
            return
        gain -= over


def make_sound(path, out_path):
    """Renders one named sound to out_path (an .ogg file)."""
    with tempfile.TemporaryDirectory() as tmp:
        if path == MUSIC:
            make_music(out_path, tmp)
        else:
            make_effect(path, out_path, tmp)


ALL_SOUNDS = [MUSIC] + list(EFFECTS)
