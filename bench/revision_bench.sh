#!/usr/bin/env bash
# Runs listing_bench of this checkout's bench/ built against other revisions
# of the program, e.g. an earlier build beside the current one:
#   bench/revision_bench.sh [--together] REVISION... [-- listing_bench arguments]
# Each revision ("." is this checkout as it stands) is taken from git into
# $BG_REVISIONS/<commit> (default /tmp/bg-revisions), given this checkout's
# bench/ and built there (listing_bench only, $BG_JOBS jobs, default 4).
# The programs then run one after another, or all at once with --together,
# in this checkout's Wine prefix (BG_BUILD, default build/x86_64); each
# one's output is shown as it ends and kept in its build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BG_BUILD=${BG_BUILD:-$root/build/x86_64}
revisions_folder=${BG_REVISIONS:-/tmp/bg-revisions}
jobs=${BG_JOBS:-4}

together=""
revisions=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --together) together=1 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--together] REVISION... [-- listing_bench arguments]" >&2; exit 2 ;;
    *) revisions+=("$1") ;;
  esac
  shift
done
[[ ${#revisions[@]} -gt 0 ]] || { echo "usage: $0 [--together] REVISION... [-- listing_bench arguments]" >&2; exit 2; }

# Builds the revision's listing_bench; prints the build folder.
build_revision() {
  local revision=$1 source build
  if [[ "$revision" == "." ]]; then
    source=$root
    build=$BG_BUILD
  else
    local commit
    commit=$(git -C "$root" rev-parse --verify "$revision^{commit}")
    source=$revisions_folder/$commit/source
    build=$revisions_folder/$commit/build
    if [[ ! -d "$source" ]]; then
      mkdir -p "$source.new"
      git -C "$root" archive "$commit" | tar -x -C "$source.new"
      mv "$source.new" "$source"
    fi
    rm -rf "$source/bench"
    cp -r "$root/bench" "$source/bench"
  fi
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-x86_64.cmake" -DBG_BUILD_TESTS=ON >/dev/null
  cmake --build "$build" -j "$jobs" --target listing_bench >/dev/null
  echo "$build"
}

builds=()
for revision in "${revisions[@]}"; do
  echo "Building listing_bench for $revision ..." >&2
  builds+=("$(build_revision "$revision")")
done

source "$root/tools/wine-env.sh"
bg_start_test_env >/dev/null

status=0
report() {
  local i=$1 code=$2
  shift 2
  echo "=== ${revisions[$i]} ($(git -C "$root" rev-parse --short "${revisions[$i]/#./HEAD}")), exit $code: listing_bench $*"
  cat "${builds[$i]}/listing_bench.log"
  [[ $code -eq 0 ]] || status=1
}
if [[ -n "$together" ]]; then
  pids=()
  for i in "${!builds[@]}"; do
    "$BG_WINE64" "${builds[$i]}/bench/listing_bench.exe" "$@" >"${builds[$i]}/listing_bench.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!builds[@]}"; do
    code=0
    wait "${pids[$i]}" || code=$?
    report "$i" "$code" "$@"
  done
else
  for i in "${!builds[@]}"; do
    code=0
    "$BG_WINE64" "${builds[$i]}/bench/listing_bench.exe" "$@" >"${builds[$i]}/listing_bench.log" 2>&1 || code=$?
    report "$i" "$code" "$@"
  done
fi
exit $status
