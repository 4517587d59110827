#!/bin/sh
# Writes gzip and brotli copies beside each large file of the site, for hosts and servers that
# send a precompressed copy to browsers that accept it. Only copies older than their file are
# made again; copies whose file is gone are removed.
set -eu
site=$1
# Below this a compressed copy saves less than a packet.
min_bytes=1400
for f in "$site"/*; do
  case "$f" in
    *.gz | *.br)
      [ -e "${f%.*}" ] || rm -f "$f"
      continue ;;
    *.png) continue ;;  # compressed already
  esac
  [ -f "$f" ] || continue
  if [ "$(wc -c <"$f")" -lt "$min_bytes" ]; then
    rm -f "$f.gz" "$f.br"
    continue
  fi
  # Through a temporary name, so an interrupted build never leaves half a copy.
  [ "$f.gz" -nt "$f" ] || { gzip -9 -n -c "$f" >"$f.gz.part" && mv "$f.gz.part" "$f.gz"; }
  # -n: the copy gets its own time, not its file's, so it reads as newer.
  [ "$f.br" -nt "$f" ] || { brotli -q 11 -n -f -o "$f.br.part" "$f" && mv "$f.br.part" "$f.br"; }
done
