#!/usr/bin/env bash
# Pictures of the program's windows for people to look at: builds the GUI
# test programs and runs their screenshot tests under the test display,
# which write PNG files of the main window on each of its four pages and of
# every sheet and dialog into <build folder>/screenshots.
#   tools/screenshots.sh            (BG_BUILD picks the x86_64 build folder)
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

out="$BG_BUILD/screenshots"
rm -rf "$out"
mkdir -p "$out"
# The tests write there through Wine's view of the host: drive Z:.
export BG_SCREENSHOTS="Z:${out//\//\\}"

source "$root/tools/wine-env.sh"
bg_start_test_env
status=0
for program in "${programs[@]}"; do
  "$BG_WINE64" "$program" --gtest_filter='*Screenshot*' || status=1
done
echo "Screenshots in $out:"
ls "$out"
exit $status
