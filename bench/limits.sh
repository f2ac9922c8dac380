#!/bin/bash
# Peak resident memory of `zintool check` on hostile inputs within the tool's caps, measured
# from outside with /usr/bin/time (getrusage of the child): a 16 MiB text of 0xFF bytes, two of
# 8 MiB, a 16 MiB text of newlines and 32 of them, an 8192x8192 RGBA PNG bomb, 2 and 4 GiB
# containers (sparse); of `zintool picture` on the bomb and on pictures at its 24-megapixel
# limit; and of picture, check and pack on a 44-byte PNG whose chunk claims 2 GiB.
# Usage: bench/limits.sh [BUILD_DIR]   (default build/)
set -euo pipefail
build=${1:-build}
zintool=$(realpath "$build/tools/zintool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

peak() {  # LABEL ARGS...: prints the label, the exit code and the peak in MiB
  local label=$1
  shift
  local code=0
  /usr/bin/time -f '%M' -o rss "$zintool" "$@" >/dev/null 2>&1 || code=$?
  printf '%-34s exit %d  peak %6.1f MiB\n' "$label" "$code" "$(echo "$(tail -1 rss) / 1024" | bc -l)"
}

fresh() { rm -rf s && "$zintool" new s >/dev/null; }

fresh
peak "a new issue (for scale)" check s
python3 -c "open('s/articles/19.txt','wb').write(b'\xff' * (16 << 20))"
peak "16 MiB of 0xFF" check s
fresh
python3 -c "
for n in (19, 20): open(f's/articles/{n}.txt', 'wb').write(b'\xff' * (8 << 20))"
peak "two texts of 8 MiB of 0xFF" check s
fresh
python3 -c "open('s/articles/19.txt','wb').write(b'\n' * (16 << 20))"
peak "16 MiB of newlines" check s
python3 -c "
for name in ['contents.txt'] + [f'articles/{n:02d}.txt' for n in range(1, 32)]:
    open('s/' + name, 'wb').write(b'\n' * (16 << 20))"
peak "32 texts of 16 MiB of newlines" check s
fresh
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
side = 8192
def zeros(name, width, height, kind):  # kind 6: RGBA, 3: indexed with one black entry
    z = zlib.compressobj(9)
    row = b'\0' * (width * (4 if kind == 6 else 1) + 1)
    idat = b''.join(z.compress(row) for _ in range(height)) + z.flush()
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, kind, 0, 0, 0))
    if kind == 3:
        png += chunk(b'PLTE', b'\0\0\0')
    png += chunk(b'IDAT', idat) + chunk(b'IEND', b'')
    open(name, 'wb').write(png)
zeros('s/intro.png', side, side, 6)
zeros('limit.png', 8192, 3072, 6)
zeros('limit-indexed.png', 8192, 3072, 3)
PY
peak "8192x8192 PNG bomb ($(($(stat -c %s s/intro.png) / 1024)) KB)" check s
peak "picture: the bomb" picture s/intro.png -o p.png --palette intro --fit
peak "picture: 8192x3072 RGBA" picture limit.png -o p.png --palette intro --fit
peak "picture: 8192x3072 indexed" picture limit-indexed.png -o p.png --palette intro --fit
# 44 bytes: a PNG header and a chunk that claims 0x7FFFFFFF bytes.
for kind in tEXt zTXt iTXt sPLT; do
  fresh
  python3 - "$kind" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 640, 480, 8, 2, 0, 0, 0))
open('s/intro.png', 'wb').write(png + struct.pack('>I', 0x7FFFFFFF) + sys.argv[1].encode() + b'abc')
PY
  peak "a $kind chunk of 2 GiB: picture" picture s/intro.png -o p.png --palette intro
  peak "a $kind chunk of 2 GiB: check" check s
  peak "a $kind chunk of 2 GiB: pack" pack s -o i.exe --reader "$(dirname "$zintool")/../zintal-reader"
done
truncate -s 2G s2g
peak "2 GiB of zeros" check s2g
truncate -s 4G b4
fresh
"$zintool" pack s -o i.exe --reader "$(dirname "$zintool")/../zintal-reader" >/dev/null
tail -c 145577 i.exe >>b4
peak "4 GiB ending in an issue" check b4
