#!/bin/sh
# Cuts the DejaVu fonts to printable ASCII and the other characters found in the given source
# files (with Debian's fonttools): the browser downloads the fonts with the game, and the whole fonts are most of it.
set -eu
out=$1
shift
fonts=${RAILSLIDE_FONT_DIR:-/usr/share/fonts/truetype/dejavu}
/usr/bin/python3 - "$out/characters.txt" "$@" <<'PY'
import sys
chars = {chr(c) for c in range(0x20, 0x7F)}
for name in sys.argv[2:]:
    with open(name, encoding="utf-8") as f:
        chars.update(c for c in f.read() if ord(c) > 0x7F)
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("".join(sorted(chars)))
PY
for face in DejaVuSans DejaVuSans-Bold; do
  /usr/bin/python3 -m fontTools.subset "$fonts/$face.ttf" --text-file="$out/characters.txt" --output-file="$out/$face.ttf" --drop-tables+=FFTM --no-hinting
done
