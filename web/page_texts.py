#!/usr/bin/env python3
"""Copies the page's script into the site with its notices from before the game runs ("Loading",
"Starting", the messages of a start that failed) in every language of po/, so the page shows
them in the player's language before the game's catalogues are there.

    page_texts.py railslide_page.js PO_DIR OUT
"""
import json
import pathlib
import re
import sys

# The notices the page shows on its own; each is in engine/backend/sdl/sdl_page.cpp's list too,
# so the catalogues keep it.
TEXTS = [
    "Loading",
    "Starting",
    "The game could not start: %s",
    "The game stopped: %s",
    "This browser cannot show the game: it needs WebGL 2, which is switched off or not available "
    "here. Try switching on hardware acceleration (graphics acceleration) in the browser's "
    "settings, updating the browser, or another browser such as a recent Firefox, Chrome, Edge or "
    "Safari.",
]
MARKER = "const pageTexts = {};"


def unquote(lines):
    return "".join(json.loads(line) for line in lines)


def catalogue(path):
    """msgid -> msgstr of the translated entries (fuzzy ones left out, as msgfmt leaves them)."""
    found = {}
    for entry in re.split(r"\n\s*\n", path.read_text(encoding="utf-8")):
        if re.search(r"^#,.*\bfuzzy\b", entry, re.M):
            continue
        m = re.search(r'^msgid ((?:".*"\n?)+)msgstr ((?:".*"\n?)+)', entry, re.M)
        if not m:
            continue
        msgid = unquote(l.strip() for l in m.group(1).splitlines() if l.strip())
        msgstr = unquote(l.strip() for l in m.group(2).splitlines() if l.strip())
        if msgid and msgstr:
            found[msgid] = msgstr
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    script, po_dir, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    text = script.read_text(encoding="utf-8")
    if text.count(MARKER) != 1:
        sys.exit(f"page_texts.py: {script} must hold the line {MARKER!r} once")
    table = {}
    for po in sorted(po_dir.glob("*.po")):
        entries = catalogue(po)
        own = {t: entries[t] for t in TEXTS if t in entries}
        for t, s in own.items():
            if t.count("%s") != s.count("%s"):
                sys.exit(f"page_texts.py: {po}: {t!r} and its translation differ in their %s")
        if own:
            table[po.stem] = own
    filled = "const pageTexts = " + json.dumps(table, ensure_ascii=False, separators=(",", ":")) + ";"
    out.write_text(text.replace(MARKER, filled), encoding="utf-8")


if __name__ == "__main__":
    main()
