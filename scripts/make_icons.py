#!/usr/bin/env python3
"""Draws the window icons into cmd/kelplay/ground/icons/: a kelp frond with bubbles on a dark teal tile.

Run again after changing the picture; the PNGs are committed. Needs only the standard library.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmd", "kelplay", "shell", "icons")
SIZES = [("icon16.png", 16), ("icon32.png", 32), ("icon48.png", 48), ("icon.png", 256)]

TOP = (36, 78, 92)
BOTTOM = (17, 34, 44)
RIM = (107, 151, 155)
STEM = (84, 214, 150)
LEAF = (52, 170, 112)
BUBBLE = (235, 249, 245)


def rounded_square(x, y, margin, radius):
    # Distance test against a square with round corners.
    lo, hi = margin + radius, 1 - margin - radius
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    return dx * dx + dy * dy <= radius * radius


def stem_x(y):
    return 0.47 + 0.06 * math.sin(y * 9.0)


def in_stem(x, y, px):
    if y < 0.17 or y > 0.93:
        return False
    half = max(0.018 + 0.016 * (y - 0.17) / 0.76, 0.9 / px)
    return abs(x - stem_x(y)) <= half


LEAVES = [(0.74, 1), (0.60, -1), (0.46, 1), (0.32, -1)]


def in_leaf(x, y, px):
    for ly, side in LEAVES:
        cx, cy = stem_x(ly) + side * 0.12, ly - 0.05
        angle = -side * 0.55
        dx, dy = x - cx, y - cy
        u = (dx * math.cos(angle) + dy * math.sin(angle)) / 0.135
        v = (-dx * math.sin(angle) + dy * math.cos(angle)) / max(0.05, 1.0 / px)
        if u * u + v * v <= 1:
            return True
    return False


BUBBLES = [(0.75, 0.32, 0.06), (0.81, 0.19, 0.04), (0.69, 0.13, 0.028)]


def in_bubble(x, y, px):
    stroke = max(0.02, 1.1 / px)
    for cx, cy, r in BUBBLES:
        if r * px < 2.5:  # too small to read at this size
            continue
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) <= stroke / 2:
            return True
    return False


def sample(x, y, px):
    """Colour of one point of the picture, or None outside the tile."""
    margin = 0.03 if px > 16 else 0.0
    if not rounded_square(x, y, margin, 0.2):
        return None
    rim = max(0.03, 1.0 / px)
    if not rounded_square(x, y, margin + rim, 0.2 - rim):
        return RIM
    if in_bubble(x, y, px):
        return BUBBLE
    if in_stem(x, y, px):
        return STEM
    if in_leaf(x, y, px):
        return LEAF
    t = y
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))


def render(px):
    n = 4 if px <= 48 else 3
    rows = []
    for j in range(px):
        row = bytearray()
        for i in range(px):
            r = g = b = covered = 0
            for sj in range(n):
                for si in range(n):
                    c = sample((i + (si + 0.5) / n) / px, (j + (sj + 0.5) / n) / px, px)
                    if c is not None:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered:
                row += bytes((round(r / covered), round(g / covered), round(b / covered),
                              round(255 * covered / (n * n))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(px, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", px, px, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, px in SIZES:
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png(px, render(px)))


if __name__ == "__main__":
    main()
