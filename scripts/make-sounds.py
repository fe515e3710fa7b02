#!/usr/bin/env python3
"""Writes the program's own alarm sounds into resources/: short tones and chirps, 16-bit mono at 22.05 kHz."""
import math
import os
import struct
import sys
import wave

RATE = 22050


def tone(freq, secs, vol=0.5, end_freq=None, decay=0.0):
    n = int(RATE * secs)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq if end_freq is None else freq + (end_freq - freq) * i / n
        phase += 2 * math.pi * f / RATE
        env = min(1.0, i / (RATE * 0.005), (n - i) / (RATE * 0.01))  # no clicks
        if decay:
            env *= math.exp(-decay * i / RATE)
        out.append(vol * env * math.sin(phase))
    return out


def silence(secs):
    return [0.0] * int(RATE * secs)


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) / len(parts) * 1.6 for i in range(n)]


SOUNDS = {
    "count.wav": lambda: tone(1000, 0.12),
    "prestartbeep.wav": lambda: tone(880, 0.08) + silence(0.06) + tone(880, 0.08),
    "init.wav": lambda: tone(1200, 0.6),
    "veloz.wav": lambda: tone(600, 0.25, end_freq=1600),
    "best.wav": lambda: tone(880, 0.12) + tone(1320, 0.18),
    "personal.wav": lambda: tone(660, 0.12) + tone(990, 0.15),
    "RecordPista.wav": lambda: tone(523, 0.1) + tone(659, 0.1) + tone(784, 0.1) + tone(1047, 0.25),
    "bocina.wav": lambda: mix(tone(330, 0.5), tone(415, 0.5)),
    "ding.wav": lambda: tone(1500, 0.5, decay=6.0),
    "alarma.wav": lambda: tone(800, 0.12) + tone(600, 0.12) + tone(800, 0.12) + tone(600, 0.12),
    "target.wav": lambda: tone(1400, 0.2, end_freq=700),
    "SonidoInicio.wav": lambda: tone(700, 0.15) + tone(1050, 0.2),
}


def main(folder):
    for name, make in SOUNDS.items():
        samples = make()
        with wave.open(os.path.join(folder, name), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources"))
