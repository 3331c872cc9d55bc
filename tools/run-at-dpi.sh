#!/usr/bin/env bash
# Runs a program of the x86_64 build at another DPI, in a Wine prefix of its
# own made from the tests' prefix (tools/wine-dpi.sh), on the display of the
# running test session. For CTest entries started by tools/run-tests.sh:
#   tools/run-at-dpi.sh BUILD_FOLDER DPI PROGRAM [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BG_BUILD=$1
dpi=$2
shift 2
if [[ -z "${DISPLAY:-}" ]]; then
  echo "$(basename "$0"): no display: run it through tools/run-tests.sh" >&2
  [[ "${CI:-}" == true ]] && exit 1
  exit 77
fi
source "$root/tools/wine-env.sh"
source "$root/tools/wine-dpi.sh"
bg_run_at_dpi "$dpi" "$@"
