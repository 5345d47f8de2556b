#!/bin/sh
# SPDX-License-Identifier: MIT
# Draws the sample banner (393 x 57, the size of the program's banner
# picture) with python3 and netpbm, and writes it as banner.jpg beside this
# script. Run again after changing the design.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/mailvane-banner-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Background: navy to steel blue, a soft light band, an envelope mark on
# the left and an amber rule along the bottom.
python3 - "$work/background.ppm" <<'PY'
import sys
W, H = 393, 57
def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))
navy, steel, amber, white = (20, 33, 61), (47, 93, 140), (242, 165, 65), (246, 248, 252)
pixels = []
for y in range(H):
    row = []
    for x in range(W):
        c = mix(navy, steel, (x / (W - 1)) ** 0.8)
        glow = max(0.0, 1.0 - abs(y - 14) / 30.0) * 0.10
        c = mix(c, white, glow)
        if y >= H - 3:
            c = amber
        row.append(c)
    pixels.append(row)
# Envelope: outline 40 x 28 with the flap drawn as a V.
ex, ey, ew, eh = 16, 13, 40, 28
def plot(x, y, c=white):
    if 0 <= x < W and 0 <= y < H:
        pixels[y][x] = c
for x in range(ex, ex + ew):
    for t in (0, 1):
        plot(x, ey + t)
        plot(x, ey + eh - 1 - t)
for y in range(ey, ey + eh):
    for t in (0, 1):
        plot(ex + t, y)
        plot(ex + ew - 1 - t, y)
for i in range(ew // 2):
    y = ey + round(i * (eh * 0.6) / (ew / 2))
    for t in (0, 1):
        plot(ex + i, y + t)
        plot(ex + ew - 1 - i, y + t)
with open(sys.argv[1], "wb") as out:
    out.write(b"P6\n%d %d\n255\n" % (W, H))
    out.write(bytes(v for row in pixels for c in row for v in c))
PY

# Text masks: netpbm's built-in font, scaled smoothly, as alpha.
text_mask() { # text scale output
    pbmtext -builtin bdf "$1" | pbmtopgm 1 1 | pnminvert | pamscale "$2" > "$3"
}
text_mask "Mailvane" 1.5 "$work/title.pgm"
text_mask "contact forms for your web site" 0.9 "$work/tagline.pgm"

paint() { # mask colour x y under output
    set -- "$1" "$2" "$3" "$4" "$5" "$6"
    size=$(pamfile "$1" | sed 's/.*, \([0-9]*\) by \([0-9]*\).*/\1 \2/')
    ppmmake "$2" $size > "$work/ink.ppm"
    pamcomp -alpha="$1" -xoff="$3" -yoff="$4" "$work/ink.ppm" "$5" > "$6"
}
paint "$work/title.pgm" rgb:f6/f8/fc 68 -4 "$work/background.ppm" "$work/step1.ppm"
paint "$work/tagline.pgm" rgb:d4/e0/ee 71 29 "$work/step1.ppm" "$work/step2.ppm"

pnmtojpeg --quality=88 --optimize "$work/step2.ppm" > "$here/banner.jpg"
echo "wrote $here/banner.jpg"
