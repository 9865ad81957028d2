#!/usr/bin/env python3
"""Writes the seed inputs of kelmo_field_fuzz: small second-generation maps whose events run scripts
of most command kinds, a tile set, no save changes, and a few hundred frames of input."""
import os
import random
import struct

OUT = os.path.join(os.path.dirname(__file__), '..', 'internal', 'kelmo', 'testdata', 'fuzz', 'kelmo_field_fuzz')


def cmd(op, operands=b'', group=0):
    return bytes([op, len(operands), group]) + operands


def page(off, sprite=1, movement=0, anim=0, prio=0, trig=0):
    return (bytes([0, 0, 0, 0, 0, 0]) + struct.pack('<I', 0) + struct.pack('<H', sprite) +
            bytes([movement, 0, anim, prio, trig]) + struct.pack('<H', off))


def mapfile(rng, size, events):
    data = bytearray()
    index = {}
    for slot, x, y, pages in events:
        at = len(data)
        index[slot] = at
        block = bytearray(98)
        block[0], block[1] = x, y
        data += block
        for i in range(4):
            script = pages[i][1] if i < len(pages) else b''
            data += struct.pack('<H', len(script))
            off = len(data)
            data += script
            h = page(off, **pages[i][0]) if i < len(pages) else bytes([7]) + bytes(16) + struct.pack('<H', off)
            data[at + 22 + 19 * i:at + 41 + 19 * i] = h
    out = bytearray([size, 0, 0, 0]) + bytes(8) + bytes([4]) + b'BTL\0\0\0\0\0' + bytes(18)
    out += bytes([rng.randint(0, 1)]) + bytes(4)
    out += bytes(rng.choice([1, 2, 3, 4, 200]) for _ in range(size * size))
    regions = bytearray(2400)
    for r in range(100):
        regions[24 * r:24 * r + 2] = b'\xff\xff'
        regions[24 * r + 16:24 * r + 24] = bytes([1] + [255] * 7)
    out += regions + struct.pack('<HH', 0, len(data))
    for s in range(250):
        out += struct.pack('<H', index.get(s, 65535))
    return bytes(out + data)


SCRIPTS = [
    cmd(0x01, b'\\>Hi\\!there') + cmd(0x65, b'line2') + cmd(0x08, b'', 1) + cmd(0x66, b'', 1) +
    cmd(0x16, b'\x05\0\0\0') + cmd(0x67, b'', 1) + cmd(0x68, b'', 1),
    cmd(0x09) + cmd(0x69, b'A') + cmd(0x69, b'.B') + cmd(0x6A) + cmd(0x4A, b'\x04') + cmd(0x6B) +
    cmd(0x4B, b'\xff\x0a') + cmd(0x6E),
    cmd(0x3C) + cmd(0x70, b'\x01') + cmd(0x3F, b'\x0a\x00') + cmd(0x5A, b'\x17\0\0\0\0', 2) + cmd(0x33) +
    cmd(0x6F, b'', 2),
    cmd(0x0C, b'\x01') + cmd(0x05, b'\x00\x01') + cmd(0x5A, b'\x04\x00\x03\0\0', 1) + cmd(0x0D, b'\x01') +
    cmd(0x6F, b'', 1) + cmd(0x10, b'\0\0\x02\x02') + cmd(0x36, b'\x03\x02'),
    cmd(0x43, b'\x01\xff\xff', 1) + cmd(0x71, b'', 1) + cmd(0x50, b'\xff\x00\x03\x03') + cmd(0x72, b'', 1) +
    cmd(0x51, b'\x01\x02') + cmd(0x73, b'', 1) + cmd(0x57, b'\x02') + cmd(0x61),
]


def main():
    rng = random.Random(3)
    props = bytearray(1024)
    for t in range(256):
        props[t] = rng.choice([0x20, 0x20, 0x20, 0x00, 0x40, 0x60, 0x80, 0x2F, 0x30])
    for t in range(192):
        props[256 + t] = rng.choice([0, 1, 2, 3])
    os.makedirs(OUT, exist_ok=True)
    for n in range(4):
        size = [4, 6, 8, 5][n]
        events = []
        for slot in range(rng.randint(2, 5)):
            opts = dict(sprite=rng.randint(0, 255), movement=rng.randint(0, 6), trig=rng.randint(0, 4),
                        anim=rng.randint(0, 3), prio=rng.randint(0, 2))
            events.append((slot * 7, rng.randrange(size), rng.randrange(size), [(opts, rng.choice(SCRIPTS))]))
        m = mapfile(rng, size, events)
        frames = bytes(rng.randrange(256) for _ in range(160))
        with open(os.path.join(OUT, 'seed%d' % n), 'wb') as f:
            f.write(struct.pack('<H', len(m)) + m + bytes(props) + bytes([0]) + frames)


if __name__ == '__main__':
    main()
