#!/usr/bin/env python3
"""Draws the welcome card's lava picture, Halvern/resources/OnboardingLava.png: soft warm blobs
on black, our own work. The card shows it blurred, faded and at low opacity, so only its broad
colours matter. Deterministic: the same file every run.

    tools/make-onboarding-lava.py
"""
import math
import os
import random
import struct
import zlib

WIDTH, HEIGHT = 440, 230
OUT = os.path.join(os.path.dirname(__file__), "..", "Halvern", "resources", "OnboardingLava.png")


def png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    rng = random.Random(1214)
    palette = [(247, 75, 56), (255, 140, 60), (200, 40, 70), (255, 190, 90)]
    blobs = []
    for _ in range(14):
        blobs.append((rng.uniform(0, WIDTH), rng.uniform(-40, HEIGHT * 0.8), rng.uniform(40, 120),
                      rng.choice(palette), rng.uniform(0.5, 1.0)))
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            r = g = b = 0.0
            for bx, by, radius, colour, strength in blobs:
                d = math.hypot(x - bx, (y - by) * 1.3) / radius
                if d < 1.6:
                    w = strength * math.exp(-d * d * 2.2)
                    r += colour[0] * w
                    g += colour[1] * w
                    b += colour[2] * w
            row += [min(255, int(r)), min(255, int(g)), min(255, int(b))]
        rows.append(row)
    png(OUT, WIDTH, HEIGHT, rows)


if __name__ == "__main__":
    main()
