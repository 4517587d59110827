#!/usr/bin/env python3
"""Draws the home-screen icons (PNG, as phones want them) from the same shapes as icon.svg."""
import struct
import sys
import zlib

BACK, TILE, RAIL = (0x1D, 0x2B, 0x3A), (0x4F, 0x8F, 0xC0), (0xF2, 0xB5, 0x31)


def colour(x, y):
    # Coordinates on icon.svg's 512 x 512 grid.
    if (96 <= x < 246 or 266 <= x < 416) and 96 <= y < 246 or 96 <= x < 246 and 266 <= y < 416:
        base = TILE
    else:
        base = BACK
    if 157 <= x < 185 and 96 <= y < 355 or 157 <= x < 416 and 327 <= y < 355:
        base = RAIL
    corner = 96
    cx = min(max(x, corner), 512 - corner)
    cy = min(max(y, corner), 512 - corner)
    if (x - cx) ** 2 + (y - cy) ** 2 > corner ** 2:
        return (0, 0, 0, 0)
    return base + (255,)


def png(size):
    rows = bytearray()
    for py in range(size):
        rows.append(0)
        for px in range(size):
            rows.extend(colour((px + 0.5) * 512 / size, (py + 0.5) * 512 / size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1]
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size))
