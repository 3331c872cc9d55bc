#!/usr/bin/env bash
# Starts the program for a person: builds the x86_64 program if needed and
# runs it under Wine on your own display ($DISPLAY), in the build's Wine
# prefix (never ~/.wine). Arguments go to the program, e.g.
#   tools/run-interactive.sh
#   tools/run-interactive.sh -c 'Z:\home\me\links.ini'
# BG_BUILD overrides the build folder (default build/x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BG_BUILD=${BG_BUILD:-$root/build/x86_64}
source "$root/tools/demo/program.sh"

# Without a display Wine waits for one for ever.
if [[ -z "${DISPLAY:-}" ]]; then
  echo "run-interactive: DISPLAY is not set; run this from a graphical session." >&2
  exit 1
fi

bg_build_program "$root"
source "$root/tools/wine-env.sh"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "Creating the Wine prefix in $WINEPREFIX ..."
  "$BG_WINE64" wineboot --init </dev/null >/dev/null 2>&1 || true
  "$BG_WINESERVER" -w
fi
exec "$BG_WINE64" "$BG_PROGRAM" "$@"
