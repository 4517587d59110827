#!/usr/bin/env python3
"""Writes the service worker with VERSION set to a digest of the files it serves, so every build
that changes what players download installs as a new version (and only such a build does)."""
import hashlib
import sys
from pathlib import Path


def main() -> int:
    if len(sys.argv) < 4:
        print("usage: stamp_worker.py WORKER_IN WORKER_OUT FILE...", file=sys.stderr)
        return 2
    source, target, files = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    digest = hashlib.sha256()
    for name in sorted(files):
        digest.update(Path(name).name.encode() + b"\0" + Path(name).read_bytes())
    text = source.read_text(encoding="utf-8")
    marker = "const VERSION = 'development';"
    if marker not in text:
        print(f"stamp_worker.py: {source} has no line {marker!r} to stamp", file=sys.stderr)
        return 1
    stamped = text.replace(marker, f"const VERSION = '{digest.hexdigest()[:16]}';")
    if not target.exists() or target.read_text(encoding="utf-8") != stamped:
        target.write_text(stamped, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
