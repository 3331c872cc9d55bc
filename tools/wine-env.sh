# Sourced by the test scripts: a private Wine prefix and home inside the build
# folder, an Xvfb display and a persistent wineserver, all stopped again on exit.
# Needs BG_BUILD (the build folder of the x86_64 build).

bg_find_wine_tool() {
  local name
  for name in "$@"; do
    for dir in /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/bin; do
      if [[ -x "$dir/$name" ]]; then echo "$dir/$name"; return 0; fi
    done
  done
  return 1
}

BG_WINE64=$(bg_find_wine_tool wine64) || { echo "wine64 loader not found" >&2; return 1; }
BG_WINESERVER=$(bg_find_wine_tool wineserver64 wineserver) || { echo "wineserver not found" >&2; return 1; }

# Wine maps file names through the host locale: without UTF-8 it cannot make
# names outside Latin-1, which the tests use.
export LC_ALL=C.UTF-8
# Without it the prefix would land in the root folder.
[[ -n "${BG_BUILD:-}" ]] || { echo "wine-env.sh: BG_BUILD must name the x86_64 build folder" >&2; return 1; }
# Wine takes the prefix only as an absolute path.
BG_BUILD=$(realpath -m "$BG_BUILD")
export WINEPREFIX="$BG_BUILD/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko downloads, and no menu entries or file associations made
# for the user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINESERVER="$BG_WINESERVER"

# A home of the build's own for Wine and everything else these scripts start:
# the prefix links its Documents, Desktop and the like to HOME, and Chromium,
# fontconfig and dconf keep caches and crash reports there whatever their
# profile. The user's home is left as it was. A display of the user's own
# still needs its authority file.
if [[ -z "${XAUTHORITY:-}" && -f "${HOME:-}/.Xauthority" ]]; then
  export XAUTHORITY="$HOME/.Xauthority"
fi
export HOME="$BG_BUILD/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME"

bg_xvfb_pid=""
bg_wineserver_started=""

bg_stop_test_env() {
  if [[ -n "$bg_wineserver_started" ]]; then
    "$BG_WINESERVER" -k 2>/dev/null || true
    bg_wineserver_started=""
  fi
  if [[ -n "$bg_xvfb_pid" ]]; then
    kill "$bg_xvfb_pid" 2>/dev/null || true
    wait "$bg_xvfb_pid" 2>/dev/null || true
    bg_xvfb_pid=""
  fi
}

# Lines "pid command" of the Windows programs that run in this prefix (the
# shell's own helpers carry the prefix in their environment too). Read with
# the shell's own built-ins: a program started for each of a busy machine's
# hundreds of processes took most of a minute.
bg_prefix_programs() {
  local dir pid cmd entry IFS=" "
  local -a words
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    # A process that has ended meanwhile, or another user's, is passed over.
    mapfile -d '' -t words 2>/dev/null <"$dir/cmdline" || continue
    cmd=${words[*]}
    [[ ${cmd,,} == *.exe* && ${cmd,,} != *wineserver* ]] || continue
    mapfile -d '' -t words 2>/dev/null <"$dir/environ" || continue
    for entry in "${words[@]}"; do
      [[ $entry == "WINEPREFIX=$WINEPREFIX" ]] && { echo "$pid $cmd"; break; }
    done
  done
  # The loop's status is its last test's: a program of another prefix, met
  # last, would make the listing fail under set -e.
  return 0
}

# Starts the prefix's wineserver for this script alone. A server already
# there belongs to programs started elsewhere (tools/run-interactive.sh,
# another test run): the tests would share its desktop, and stopping it at the
# end would kill those programs, so they are named and the script stops.
bg_claim_wineserver() {
  "$BG_WINESERVER" -p 2>/dev/null && return 0
  # A server whose last program has just ended stays for a few seconds.
  timeout 10 "$BG_WINESERVER" -w 2>/dev/null || true
  "$BG_WINESERVER" -p 2>/dev/null && return 0
  local programs
  programs=$(bg_prefix_programs)
  {
    echo "$(basename "$0"): programs are running in the Wine prefix $WINEPREFIX:"
    if [[ -n "$programs" ]]; then sed 's/^/  /' <<<"$programs"; else echo "  (none yet: its Wine server, kept by another script)"; fi
    echo "Close them (a window started by tools/run-interactive.sh, or wait for another"
    echo "test run to end), or stop them all with"
    echo "  WINEPREFIX=$WINEPREFIX $BG_WINESERVER -k"
    echo "and run this again."
  } >&2
  exit 1
}

bg_start_test_env() {
  # Xvfb takes a free display itself and names it once it accepts clients:
  # two scripts started at the same moment never share one.
  local ready n
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  bg_xvfb_pid=$!
  trap bg_stop_test_env EXIT
  for _ in $(seq 100); do
    [[ -s "$ready" ]] && break
    sleep 0.1
  done
  n=$(tr -dc 0-9 <"$ready")
  rm -f "$ready"
  if [[ -z "$n" ]]; then
    echo "$(basename "$0"): Xvfb did not start a display within 10 s" >&2
    exit 1
  fi
  export DISPLAY=":$n"

  mkdir -p "$WINEPREFIX"
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "Creating the Wine prefix in $WINEPREFIX ..."
    "$BG_WINE64" wineboot --init </dev/null >/dev/null 2>&1 || true
    # A new prefix goes on setting itself up after wineboot returns; tests
    # that start before it has finished see a half-made shell namespace.
    "$BG_WINESERVER" -w
  fi
  bg_claim_wineserver
  bg_wineserver_started=1
  # Start Wine's background services here, with their output going nowhere:
  # started by a test program, they would inherit its output pipes, and CTest
  # would wait for those pipes to close until the test timed out.
  "$BG_WINE64" wineboot </dev/null >/dev/null 2>&1 || true
  # Without a window manager on the display, a managed window makes Wine wait
  # about two seconds whenever a dialog closes.
  "$BG_WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  # The desktop process too: the first program that opens a window would
  # start it otherwise, and it would hold that program's error output until
  # the last window of the session closed (a test taking a minute to end).
  "$BG_WINE64" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  for _ in $(seq 50); do
    pgrep -f 'explorer.exe /desktop' >/dev/null && break
    sleep 0.1
  done
}
