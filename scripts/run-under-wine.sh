#!/usr/bin/env bash
# Runs a Windows program under Wine, as the Windows build's tests do (the
# cross builds' emulator), through the loader of the program's own
# architecture (scripts/wine.sh) in WINEPREFIX, which the test presets name.
# Exits 77, which ctest counts as a skipped test, saying why, when this
# machine cannot run it: a 32-bit program where the kernel runs no 32-bit
# code or Wine's 32-bit half is not installed.
set -euo pipefail
program=$1
here=$(dirname "$0")
. "$here/wine.sh"

architecture=$(kb_pe_architecture "$program")
if ! reason=$(kb_wine_runs "$architecture"); then
  echo "skipped: $reason, so the 32-bit Windows program $(basename "$program") cannot run under Wine here"
  exit 77
fi
# Never the user's own prefix, which Wine takes when none is named.
: "${WINEPREFIX:?names no Wine prefix: run the tests through their preset (ctest --preset windows-x64)}"
kb_use_wine "$architecture"
exec "$KB_WINE" "$@"
