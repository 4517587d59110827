#!/usr/bin/env bash
# The interface's catalogues. `update`: extract po/railslide.pot from the sources and merge it into
# every po/*.po. `check`: fail when a source text has no translation in some catalogue, or a
# catalogue holds a fuzzy or untranslated entry or does not compile.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Every source the player's texts may come from; tests, tools, benchmarks and fuzz targets speak
# English only.
sources() {
  find . \( -path './build*' -o -path ./.git -o -path ./tests -o -path ./tools -o -path ./bench -o -path ./fuzz \) -prune \
    -o \( -name '*.cpp' -o -name '*.h' \) ! -name '*_test.cpp' -print | sed 's|^\./||' | LC_ALL=C sort
}

extract() {
  sources | xgettext --files-from=- --language=C++ --from-code=UTF-8 \
    -k -kTr -kTrN:1,2 -kTrNoop --add-comments=TRANSLATORS: --add-location=file --sort-by-file \
    --package-name=Railslide --foreign-user -o "$1"
}

case "${1:-}" in
  update)
    extract po/railslide.pot
    for po in po/*.po; do
      [ "$po" = po/en.po ] && continue  # English corrections only, not a translation
      msgmerge --quiet --update --backup=none "$po" po/railslide.pot
    done
    echo "translations: po/railslide.pot refreshed and merged into $(ls po/*.po | wc -l) catalogues"
    ;;
  check)
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' EXIT
    extract "$tmp/sources.pot"
    status=0
    # The English catalogue holds corrections only: each must still be a text the sources use.
    if [ -f po/en.po ]; then
      if ! msgcmp --use-untranslated "$tmp/sources.pot" po/en.po 2>"$tmp/msgcmp.txt"; then
        echo "translations: po/en.po corrects texts the sources no longer use:" >&2
        cat "$tmp/msgcmp.txt" >&2
        status=1
      fi
      msgfmt -c -o /dev/null po/en.po || status=1
    fi
    for po in po/*.po; do
      [ "$po" = po/en.po ] && continue
      # msgcmp counts fuzzy and untranslated entries as missing.
      if ! msgcmp "$po" "$tmp/sources.pot" 2>"$tmp/msgcmp.txt"; then
        echo "translations: $po lacks texts the sources use (run scripts/translations.sh update):" >&2
        cat "$tmp/msgcmp.txt" >&2
        status=1
      fi
      stats="$(msgfmt -c --statistics -o /dev/null "$po" 2>&1)" || { echo "$stats" >&2; status=1; continue; }
      echo "$po: $stats"
      case "$stats" in
        *fuzzy*|*untranslated*) echo "translations: $po is not complete" >&2; status=1 ;;
      esac
    done
    exit $status
    ;;
  *)
    echo "usage: scripts/translations.sh update|check" >&2
    exit 2
    ;;
esac
