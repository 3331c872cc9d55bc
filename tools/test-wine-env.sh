#!/usr/bin/env bash
# Checks how the test scripts take the Wine prefix (tools/wine-env.sh) when a
# server of that prefix is already running: against a stand-in wineserver and
# a stand-in Windows program, and, for make demo, a real wineserver of a
# private prefix with no program in it, stopped again at the end. CTest runs
# it as wine_prefix_in_use.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
program_pid=""
busy_prefix=""
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null
  [[ -n "$busy_prefix" ]] && WINEPREFIX=$busy_prefix "$real_server" -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -p fails, as the real one does, while $work/running exists; -w waits for nothing and, with
# $work/lingering, takes that file away as a server on its way out does.
cat >"$work/wineserver" <<'STANDIN'
#!/bin/bash
dir=$(dirname "$0")
case $1 in
  -p) [[ -e $dir/running ]] && exit 2; exit 0 ;;
  -w) [[ -e $dir/lingering ]] && rm -f "$dir/running" "$dir/lingering"; exit 0 ;;
esac
STANDIN
chmod +x "$work/wineserver"

passed=0 failed=0
# $1 name, $2 expected status, $3 text the error output must hold ("" none).
check() {
  local status out
  out=$(cd "$work" && BG_BUILD="$work/build" bash -c '
      set -euo pipefail
      source "$1/tools/wine-env.sh" || exit 99
      BG_WINESERVER=$2/wineserver
      bg_claim_wineserver
      echo claimed >&2' _ "$root" "$work" 2>&1)
  status=$?
  if [[ $status -eq $2 && ( -z $3 || $out == *"$3"* ) ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1: status $status (expected $2), output:" >&2
    echo "$out" >&2
  fi
}

check "a free prefix is taken" 0 claimed
touch "$work/running" "$work/lingering"
check "a server on its way out is waited for" 0 claimed

# A Windows program running in the prefix: named, with what to do, and the
# script stops without touching it.
touch "$work/running"
prefix="$work/build/wineprefix"
WINEPREFIX=$prefix bash -c 'exec -a "C:\\windows\\system32\\notepad.exe" sleep 120' &
program_pid=$!
for _ in $(seq 50); do
  grep -q notepad "/proc/$program_pid/cmdline" 2>/dev/null && break
  sleep 0.1
done
check "a program in the prefix is named" 1 "$program_pid C:\\windows\\system32\\notepad.exe"
check "and how to stop it" 1 "WINEPREFIX=$prefix $work/wineserver -k"
kill -0 "$program_pid" 2>/dev/null || { failed=$((failed + 1)); echo "FAILED: the program was stopped" >&2; }

# The listing reads the processes with the shell's own built-ins, starting
# no program for each (a busy machine has hundreds): it finds the program
# with none to start at all.
listing=$(cd "$work" && BG_BUILD="$work/build" bash -c '
    source "$1/tools/wine-env.sh" || exit 99
    PATH=
    bg_prefix_programs' _ "$root" 2>&1)
if [[ $listing == *"$program_pid C:\\windows\\system32\\notepad.exe"* ]]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: the listing without programs to start, output:" >&2
  echo "$listing" >&2
fi

# make demo with its prefix in use stops before it touches the last demo's
# page and screenshot. A stand-in cmake "builds" the program.
demo_build=$work/demo-build
mkdir -p "$work/bin" "$demo_build/wineprefix" "$demo_build/demo/site"
cat >"$work/bin/cmake" <<'STANDIN'
#!/bin/bash
[[ $1 == --build ]] && mkdir -p "$2/mainwindow" && touch "$2/mainwindow/brambleleaf.exe"
exit 0
STANDIN
chmod +x "$work/bin/cmake"
echo "WINE REGISTRY Version 2" >"$demo_build/wineprefix/system.reg"
echo "the last page" >"$demo_build/demo/site/index.htm"
echo "the last screenshot" >"$demo_build/demo/site/index.png"
real_server=$(BG_BUILD=$demo_build bash -c 'source "$1/tools/wine-env.sh" >/dev/null && echo "$BG_WINESERVER"' _ "$root")
busy_prefix=$demo_build/wineprefix
if ! WINEPREFIX=$busy_prefix "$real_server" -p; then
  failed=$((failed + 1)); echo "FAILED: no wineserver for the demo's prefix" >&2
else
  out=$(cd "$work" && PATH="$work/bin:$PATH" BG_BUILD=$demo_build bash "$root/tools/demo.sh" 2>&1)
  status=$?
  if [[ $status -eq 1 && $out == *"programs are running in the Wine prefix $busy_prefix"* &&
        $(cat "$demo_build/demo/site/index.htm" 2>/dev/null) == "the last page" &&
        $(cat "$demo_build/demo/site/index.png" 2>/dev/null) == "the last screenshot" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: make demo with its prefix in use: status $status (expected 1), the last demo's files:" >&2
    ls -la "$demo_build/demo/site" >&2
    echo "$out" >&2
  fi
fi

echo "$passed passed, $failed failed"
((failed == 0))
