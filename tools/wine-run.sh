#!/usr/bin/env bash
# Runs one program of the x86_64 build by hand, in the tests' Wine prefix and
# under a private Xvfb display, e.g.
#   tools/wine-run.sh build/x86_64/tests/foundation/foundation_tests.exe --gtest_filter='*Path*'
# Set BG_KEEP_DISPLAY=1 to keep the display open until Enter is pressed
# (for a screenshot with `xwd -root -display $DISPLAY`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BG_BUILD=${BG_BUILD:-$root/build/x86_64}
source "$root/tools/wine-env.sh"
bg_start_test_env
echo "DISPLAY=$DISPLAY"
status=0
"$BG_WINE64" "$@" || status=$?
if [[ -n "${BG_KEEP_DISPLAY:-}" ]]; then read -r -p "Press Enter to stop the display. "; fi
exit $status
