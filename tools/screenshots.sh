#!/usr/bin/env bash
# Pictures of the program's windows for people to look at: builds the GUI
# test programs and runs their screenshot tests under the test display,
# which write PNG files of the main window on each of its four pages and of
# every sheet and dialog into <build folder>/screenshots, or with BG_DPI set
# (144 for a display at 150 %) into <build folder>/screenshots-<DPI>dpi, taken
# in a prefix of their own at that DPI (tools/wine-dpi.sh).
#   tools/screenshots.sh            (BG_BUILD picks the x86_64 build folder)
#   BG_DPI=144 tools/screenshots.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BG_BUILD=${BG_BUILD:-$root/build/x86_64}
jobs=${BG_JOBS:-3}

cmake -S "$root" -B "$BG_BUILD" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
programs=()
for target in mainwindow_tests dialogs_tests; do
  if cmake --build "$BG_BUILD" --target help | grep -w "$target" >/dev/null; then
    cmake --build "$BG_BUILD" -j "$jobs" --target "$target"
    programs+=("$(find "$BG_BUILD/tests" -name "$target.exe" | head -n 1)")
  fi
done

dpi=${BG_DPI:-96}
out="$BG_BUILD/screenshots"
[[ $dpi == 96 ]] || out="$BG_BUILD/screenshots-${dpi}dpi"
rm -rf "$out"
mkdir -p "$out"
# The tests write there through Wine's view of the host: drive Z:.
export BG_SCREENSHOTS="Z:${out//\//\\}"

source "$root/tools/wine-env.sh"
if [[ $dpi != 96 ]]; then
  source "$root/tools/wine-dpi.sh"
  bg_use_dpi_prefix "$dpi"
fi
bg_start_test_env
status=0
for program in "${programs[@]}"; do
  "$BG_WINE64" "$program" --gtest_filter='*Screenshot*' || status=1
done
echo "Screenshots in $out:"
ls "$out"
exit $status
