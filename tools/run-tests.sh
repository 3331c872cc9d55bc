#!/usr/bin/env bash
# Builds both targets and runs every test program under Wine.
#   tools/run-tests.sh [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BG_BUILD=${BG_BUILD:-$root/build/x86_64}
BG_BUILD_I686=${BG_BUILD_I686:-$root/build/i686}
jobs=${BG_JOBS:-$(nproc)}

cmake -S "$root" -B "$BG_BUILD" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DBG_BUILD_TESTS=ON \
  -DBG_PRODUCT="$BG_BUILD_I686/mainwindow/brambleleaf.exe" >/dev/null
cmake --build "$BG_BUILD" -j "$jobs"

# The 32-bit product must compile and link too (and come out stripped); its
# programs are not run. Tests are on even where a product-only build was made.
cmake -S "$root" -B "$BG_BUILD_I686" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DBG_BUILD_TESTS=ON >/dev/null
cmake --build "$BG_BUILD_I686" -j "$jobs"

source "$root/tools/wine-env.sh"
bg_start_test_env
ctest --test-dir "$BG_BUILD" --output-on-failure -j "$jobs" "$@"
