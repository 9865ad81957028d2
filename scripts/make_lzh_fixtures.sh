#!/usr/bin/env bash
# Makes the LZH reference archives in internal/lzh/testdata/ with two independent archivers: the jlha
# command (jlha-utils) and the jLHA Java library (libjlha-java). Run once by hand; the archives and their
# manifest are committed, so the tests need neither Java nor these packages.
#
#   apt-get install jlha-utils libjlha-java default-jre-headless
#   scripts/make_lzh_fixtures.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/internal/lzh/testdata"
jar=/usr/share/java/jlha.jar
for tool in jlha java python3 lhasa; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -f "$jar" ] || { echo "missing $jar (libjlha-java)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/*.lzh "$out"/manifest.txt

# The packed tree: mixed text and binary, a few KiB, nested folders, an empty and a one-byte file.
python3 - "$work/src" <<'EOF'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(20240601)
def put(rel, data):
    p = os.path.join(root, *rel.split('/'))
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, 'wb') as f:
        f.write(data)
words = b"the hero walks into the old castle and finds a sword of light near the lake while monsters wait".split()
def text(n):
    out = bytearray()
    while len(out) < n:
        line = b" ".join(rnd.choice(words) for _ in range(rnd.randint(3, 12)))
        out += line.capitalize() + b".\r\n"
    return bytes(out[:n])
exe = bytearray(b"MZ")
while len(exe) < 2600:
    exe += bytes(rnd.choice([0, 0, 0, 0xFF, rnd.randrange(256), rnd.randrange(16)]) for _ in range(rnd.randint(1, 40)))
    exe += bytes([0x55, 0x8B, 0xEC, 0x83, 0xEC, rnd.randrange(256)])
put("work/RPG.EXE", bytes(exe[:2600]))
player = bytearray()
for i in range(40):
    name = rnd.choice(words).upper().ljust(16, b"\0")
    player += name + bytes([rnd.randrange(100) for _ in range(16)]) + i.to_bytes(2, "little") * 8
put("work/DAT_RPG/PLAYER.DAT", bytes(player))
put("work/DAT_RPG/WORD.DAT", text(3000))
put("work/DAT_RPG/ONE.DAT", b"Z")
put("work/EMPTY.DAT", b"")
tiles = bytearray()
for y in range(48):
    row = bytearray()
    while len(row) < 64:
        row += bytes([rnd.choice([1, 1, 1, 2, 3, 7, rnd.randrange(40)])]) * rnd.randint(1, 9)
    tiles += row[:64]
put("work/DAT_MAP/MAP001.DAT", bytes(tiles))
mml = bytearray()
while len(mml) < 1200:
    mml += b"A t120 o4 l8 " + b" ".join(rnd.choice([b"c", b"d", b"e", b"f", b"g", b"a", b"b", b"r"]) + rnd.choice([b"", b"4", b"8", b"16"]) for _ in range(16)) + b"\r\n"
put("work/BGM/SUB/SONG01.MML", bytes(mml[:1200]))
# No three bytes repeat within 4,913 bytes, so every symbol is a literal: 90,000 symbols take the
# adaptive tree through several rebuilds.
k = 17
a = [0] * (k * 3)
seq = []
def db(t, p):
    if t > 3:
        if 3 % p == 0:
            seq.extend(a[1:p + 1])
    else:
        a[t] = a[t - p]
        db(t + 1, p)
        for j in range(a[t - p] + 1, k):
            a[t] = j
            db(t + 1, t)
db(1, 1)
# About 12 KiB packed: the archivers start a new block there, so these members span two blocks.
put("long/STORY.TXT", text(60000))
alphabet = b"ETAOINSHRDLUCMFWY"
long = bytes(alphabet[s] for s in seq) * 19
put("long/LITERALS.TXT", long[:90000])
EOF
find "$work/src" -exec touch -h -d '2024-06-01 12:34:56' {} +

# jlha: a{level} with z (stored) or o{5,6,7}.
cd "$work/src"
for level in 0 1 2; do
  for m in z o5 o6 o7; do
    name="jlha_l${level}_${m}.lzh"
    jlha "a${level}${m}q" "$work/$name" work >/dev/null
    cp "$work/$name" "$out/$name"
  done
done
jlha a2o5q "$out/jlha_l2_o5_blocks.lzh" long/STORY.TXT >/dev/null

# jLHA library: lh1 and lh4 (which the jlha command silently turns into lh5), and level 3.
cat > "$work/Pack.java" <<'EOF'
import java.io.*;
import java.nio.file.*;
import java.util.*;
import jp.gr.java_conf.dangan.util.lha.*;

// Pack OUT LEVEL METHOD[,METHOD...] ROOT FILE...: the methods are used in turn, one per file.
public class Pack {
  public static void main(String[] args) throws Exception {
    int level = Integer.parseInt(args[1]);
    String[] methods = args[2].split(",");
    Path root = Paths.get(args[3]);
    Date when = new Date(1717245296000L);
    try (LhaOutputStream out = new LhaOutputStream(new FileOutputStream(args[0]))) {
      for (int i = 4; i < args.length; i++) {
        byte[] data = Files.readAllBytes(root.resolve(args[i]));
        LhaHeader h = new LhaHeader(args[i].replace('/', File.separatorChar), when);
        h.setHeaderLevel(level);
        h.setCompressMethod(methods[(i - 4) % methods.length]);
        out.putNextEntry(h);
        out.write(data);
        out.closeEntry();
      }
    }
  }
}
EOF
files=$(cd "$work/src" && find work -type f | LC_ALL=C sort)
pack() { java -cp "$jar" "$work/Pack.java" "$out/$1" "$2" "$3" "$work/src" "${@:4}"; }
for level in 0 1 2; do
  pack "jlib_l${level}_lh1.lzh" "$level" -lh1- $files
  pack "jlib_l${level}_lh4.lzh" "$level" -lh4- $files
done
pack jlib_l3_mixed.lzh 3 -lh1-,-lh4-,-lh0-,-lh5-,-lh6-,-lh0-,-lh7- $files
pack jlib_l2_lh1_long.lzh 2 -lh1- long/LITERALS.TXT
pack jlib_l1_lh4_blocks.lzh 1 -lh4- long/STORY.TXT

# The manifest: archive, member name, method, level, size, SHA-256 of the original. Every member's method
# id and header level are read back from the archive itself, so an archiver that quietly picks another
# method (jlha makes -lh5- when asked for -lh1- or -lh4-) stops the script here.
python3 - "$out" "$work/src" <<'EOF'
import hashlib, os, struct, sys
out, src = sys.argv[1], sys.argv[2]
def members(data):
    pos = 0
    while pos < len(data) and data[pos] != 0:
        method, level = data[pos + 2:pos + 7].decode(), data[pos + 20]
        packed, = struct.unpack_from("<I", data, pos + 7)
        if level in (0, 1):
            hs = data[pos]
            n = data[pos + 21]
            name, dirname = data[pos + 22:pos + 22 + n], b""
            end = pos + 2 + hs
            if level == 1:
                size, = struct.unpack_from("<H", data, pos + 25 + n)
                at = end
                while size:
                    kind = data[at]
                    body = data[at + 1:at + size - 2]
                    if kind == 1: name = body
                    if kind == 2: dirname = body
                    packed -= size
                    at += size
                    size, = struct.unpack_from("<H", data, at - 2)
                end = at
        else:
            total, = struct.unpack_from("<H" if level == 2 else "<I", data, pos + (0 if level == 2 else 24))
            w = 2 if level == 2 else 4
            at = pos + (26 if level == 2 else 32)
            size, = struct.unpack_from("<H" if w == 2 else "<I", data, at - w)
            name, dirname = b"", b""
            while size:
                kind = data[at]
                body = data[at + 1:at + size - w]
                if kind == 1: name = body
                if kind == 2: dirname = body
                at += size
                size, = struct.unpack_from("<H" if w == 2 else "<I", data, at - w)
            end = pos + total
        path = (dirname.replace(b"\xff", b"/") + name).replace(b"\\", b"/").decode()
        yield path.strip("/"), method, level
        pos = end + packed
wanted = {"jlha": {"z": "-lh0-", "o5": "-lh5-", "o6": "-lh6-", "o7": "-lh7-"}}
lines = []
for arc in sorted(os.listdir(out)):
    if not arc.endswith(".lzh"):
        continue
    data = open(os.path.join(out, arc), "rb").read()
    parts = arc[:-4].split("_")
    level = int(parts[1][1])
    mixed = ["-lh1-", "-lh4-", "-lh0-", "-lh5-", "-lh6-", "-lh0-", "-lh7-"]
    i = 0
    for path, method, lvl in members(data):
        if method == "-lhd-":
            continue
        if parts[0] == "jlha":
            expect = wanted["jlha"][parts[2]]
        elif parts[2] == "mixed":
            expect = mixed[i % len(mixed)]
        else:
            expect = "-" + parts[2] + "-"
        original = open(os.path.join(src, path), "rb").read()
        # Archivers store a file that does not shrink.
        if method == "-lh0-" and len(original) <= 16:
            expect = method
        if method != expect or lvl != level:
            sys.exit(f"{arc}: {path} is {method} level {lvl}, wanted {expect} level {level}")
        i += 1
        lines.append(f"{arc} {path} {method} {lvl} {len(original)} {hashlib.sha256(original).hexdigest()}")
open(os.path.join(out, "manifest.txt"), "w").write("\n".join(lines) + "\n")
EOF

# A last cross-check with a third decoder.
for f in "$out"/*.lzh; do lhasa tq "$f" >/dev/null; done
ls -l "$out"
