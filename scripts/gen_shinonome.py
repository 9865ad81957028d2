#!/usr/bin/env python3
"""Writes cmd/kelplay/text/shinonome_table.inc, the player's built-in glyph table, from the 16-dot Shinonome fonts.

Reads the PCF files of Debian's xfonts-shinonome (needed only to regenerate the table, never to build):
shnm8x16r (JIS X 0201, 8x16) for the 256 half-width glyphs and shnmk16 (JIS X 0208, 16x16 gothic) for the
94x94 full-width glyphs. The table's layout is the one every font of the player has:

  bytes 0-4095      256 half-width glyphs, 16 bytes each (one per pixel row, most significant bit leftmost)
  bytes 4096-...    94x94 full-width glyphs in JIS order, 32 bytes each (two per pixel row)

Whatever the fonts hold, the table carries only this coverage: half-width codes 0x01-0x1F, 0x21-0x7E and
0xA1-0xDF; full-width JIS rows 1-8 and 16-84. Everything else is blank.

Usage: scripts/gen_shinonome.py [--half PCF] [--full PCF] [OUTPUT]
"""

import argparse
import gzip
import os
import struct
import sys

FONT_DIR = "/usr/share/fonts/X11/misc"
HALF_SIZE = 4096
ROWS = 16
TABLE_SIZE = HALF_SIZE + 94 * 94 * 32

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_BYTE_MASK = 1 << 2  # most significant byte first
PCF_BIT_MASK = 1 << 3  # most significant bit first
PCF_COMPRESSED_METRICS = 0x100


def half_kept(code):
    return 0x01 <= code <= 0x1F or 0x21 <= code <= 0x7E or 0xA1 <= code <= 0xDF


def row_kept(jis_row):
    return 1 <= jis_row <= 8 or 16 <= jis_row <= 84


class PCF:
    """The glyphs of one PCF file, enough of the format for fixed-cell bitmap fonts."""

    def __init__(self, path):
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as f:
            self.raw = f.read()
        if self.raw[:4] != b"\x01fcp":
            sys.exit(f"{path}: not a PCF file")
        (count,) = struct.unpack_from("<i", self.raw, 4)
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", self.raw, 8 + 16 * i)
            self.tables[kind] = (fmt, size, offset)
        self.path = path
        self._read_accelerators()
        self._read_metrics()
        self._read_bitmaps()
        self._read_encodings()

    def _table(self, kind):
        if kind not in self.tables:
            sys.exit(f"{self.path}: no table {kind:#x}")
        _, _, offset = self.tables[kind]
        (fmt,) = struct.unpack_from("<i", self.raw, offset)
        order = ">" if fmt & PCF_BYTE_MASK else "<"
        return fmt, order, offset + 4

    def _read_accelerators(self):
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        _, order, at = self._table(kind)
        self.ascent, self.descent = struct.unpack_from(order + "ii", self.raw, at + 8)

    def _read_metrics(self):
        fmt, order, at = self._table(PCF_METRICS)
        self.metrics = []
        if fmt & PCF_COMPRESSED_METRICS:
            (count,) = struct.unpack_from(order + "h", self.raw, at)
            at += 2
            for _ in range(count):
                lsb, rsb, width, ascent, descent = (b - 0x80 for b in self.raw[at : at + 5])
                self.metrics.append((lsb, rsb, width, ascent, descent))
                at += 5
        else:
            (count,) = struct.unpack_from(order + "i", self.raw, at)
            at += 4
            for _ in range(count):
                lsb, rsb, width, ascent, descent, _ = struct.unpack_from(order + "hhhhhH", self.raw, at)
                self.metrics.append((lsb, rsb, width, ascent, descent))
                at += 12

    def _read_bitmaps(self):
        fmt, order, at = self._table(PCF_BITMAPS)
        if not fmt & PCF_BIT_MASK or (fmt >> 4) & 3 != 0:
            sys.exit(f"{self.path}: bitmap format {fmt:#x} is not read here")
        (count,) = struct.unpack_from(order + "i", self.raw, at)
        self.offsets = struct.unpack_from(order + f"{count}i", self.raw, at + 4)
        self.pad = 1 << (fmt & 3)
        self.bits = at + 4 + 4 * count + 16

    def _read_encodings(self):
        _, order, at = self._table(PCF_BDF_ENCODINGS)
        self.min2, self.max2, self.min1, self.max1, _ = struct.unpack_from(order + "hhhhh", self.raw, at)
        count = (self.max2 - self.min2 + 1) * (self.max1 - self.min1 + 1)
        self.index = struct.unpack_from(order + f"{count}H", self.raw, at + 10)

    def cell(self, code, width):
        """The glyph of code as rows of `width` booleans in a cell of ROWS rows, or None when it has none."""
        byte1, byte2 = code >> 8, code & 0xFF
        if not (self.min1 <= byte1 <= self.max1 and self.min2 <= byte2 <= self.max2):
            return None
        glyph = self.index[(byte1 - self.min1) * (self.max2 - self.min2 + 1) + byte2 - self.min2]
        if glyph == 0xFFFF:
            return None
        lsb, rsb, _, ascent, descent = self.metrics[glyph]
        stride = ((rsb - lsb + 7) // 8 + self.pad - 1) // self.pad * self.pad
        start = self.bits + self.offsets[glyph]
        top = self.ascent - ascent
        pixels = [[False] * width for _ in range(ROWS)]
        for gy in range(ascent + descent):
            row = self.raw[start + gy * stride : start + (gy + 1) * stride]
            for gx in range(rsb - lsb):
                x, y = lsb + gx, top + gy
                if 0 <= x < width and 0 <= y < ROWS and row[gx // 8] & (0x80 >> (gx % 8)):
                    pixels[y][x] = True
        return pixels


def pack(pixels, width):
    out = bytearray()
    for row in pixels:
        for byte in range(width // 8):
            value = 0
            for bit in range(8):
                if row[byte * 8 + bit]:
                    value |= 0x80 >> bit
            out.append(value)
    return out


def build(half, full):
    if half.ascent + half.descent != ROWS or full.ascent + full.descent != ROWS:
        sys.exit("the fonts are not 16 dots high")
    table = bytearray(TABLE_SIZE)
    for code in range(256):
        if half_kept(code):
            pixels = half.cell(code, 8)
            if pixels:
                table[16 * code : 16 * code + 16] = pack(pixels, 8)
    for row in range(94):
        if not row_kept(row + 1):
            continue
        for cell in range(94):
            pixels = full.cell((0x21 + row) << 8 | (0x21 + cell), 16)
            if pixels:
                at = HALF_SIZE + (94 * row + cell) * 32
                table[at : at + 32] = pack(pixels, 16)
    return table


def write(path, table, sources):
    lines = [
        f"// Generated by scripts/gen_shinonome.py from the Shinonome fonts {' and '.join(sources)}",
        "// (public domain, see SHINONOME-LICENSE.txt). Do not edit.",
        "// Half-width glyphs by code, then full-width glyphs by JIS row and cell.",
    ]
    for code in range(256):
        glyph = table[16 * code : 16 * code + 16]
        lines.append(",".join(f"0x{b:02x}" for b in glyph) + f",  // {code:02x}")
    for row in range(94):
        for cell in range(94):
            at = HALF_SIZE + (94 * row + cell) * 32
            glyph = table[at : at + 32]
            lines.append(",".join(f"0x{b:02x}" for b in glyph) + f",  // {0x21 + row:02x}{0x21 + cell:02x}")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--half", default=os.path.join(FONT_DIR, "shnm8x16r.pcf.gz"))
    parser.add_argument("--full", default=os.path.join(FONT_DIR, "shnmk16.pcf.gz"))
    parser.add_argument("output", nargs="?", default=os.path.join(here, "..", "cmd", "kelplay", "text", "shinonome_table.inc"))
    args = parser.parse_args()
    half, full = PCF(args.half), PCF(args.full)
    names = [os.path.basename(p).split(".")[0] for p in (args.half, args.full)]
    write(args.output, build(half, full), names)


if __name__ == "__main__":
    main()
