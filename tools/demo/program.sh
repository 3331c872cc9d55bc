# Sourced by tools/demo.sh and tools/run-interactive.sh: builds the x86_64
# program and its help file in BG_BUILD (as tools/run-tests.sh configures it)
# and names the program in BG_PROGRAM.
#   bg_build_program <repository root>

bg_build_program() {
  local root=$1
  cmake -S "$root" -B "$BG_BUILD" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null || return 1
  cmake --build "$BG_BUILD" -j "${BG_JOBS:-$(nproc)}" --target brambleleaf || return 1
  BG_PROGRAM="$BG_BUILD/mainwindow/brambleleaf.exe"
  [[ -f "$BG_PROGRAM" ]] || { echo "the build made no $BG_PROGRAM" >&2; return 1; }
}

# A host path as Wine's programs see it: the root of the host is drive Z:.
bg_windows_path() {
  local path=$1
  echo "Z:${path//\//\\}"
}
