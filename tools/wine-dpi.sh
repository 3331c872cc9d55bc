# Sourced after tools/wine-env.sh: bg_use_dpi_prefix DPI moves WINEPREFIX to
# a prefix of its own whose display has DPI pixels per inch (Wine reads the
# user's LogPixels once, when a program starts, for the whole prefix). Such
# a prefix is made afresh from the tests' prefix in a few seconds: it takes
# a copy of its registry and shares its drive C:, so it costs 2 MB rather
# than the 700 MB of a prefix of its own.

bg_use_dpi_prefix() {
  local dpi=$1 base=$WINEPREFIX
  if [[ ! -f "$base/system.reg" ]]; then
    echo "$(basename "$0"): there is no Wine prefix in $base to copy yet: run make test" \
      "or tools/screenshots.sh (without BG_DPI) first" >&2
    exit 1
  fi
  export WINEPREFIX="$BG_BUILD/wineprefix-${dpi}dpi"
  # The prefix of an earlier run is made again only when nothing runs there
  # (bg_claim_wineserver names what does, and ends the script).
  if [[ -d "$WINEPREFIX" ]]; then
    bg_claim_wineserver
    "$BG_WINESERVER" -k 2>/dev/null || true
    "$BG_WINESERVER" -w 2>/dev/null || true
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX/dosdevices"
  cp "$base"/*.reg "$base/.update-timestamp" "$WINEPREFIX/"
  ln -s "$base/drive_c" "$WINEPREFIX/drive_c"
  ln -s ../drive_c "$WINEPREFIX/dosdevices/c:"
  ln -s / "$WINEPREFIX/dosdevices/z:"
  "$BG_WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
  # The server that reg started ends, leaving the prefix free.
  "$BG_WINESERVER" -w 2>/dev/null || true
}

bg_stop_dpi_prefix() {
  "$BG_WINESERVER" -k 2>/dev/null || true
}

# Runs a program in a prefix of its own at DPI, on the display of the test
# run that calls it (a CTest entry: tools/run-at-dpi.sh). Answers the
# program's exit status; the prefix's Wine server is stopped afterwards.
# The server is not kept running: should the script be killed, it ends by
# itself with the program.
bg_run_at_dpi() {
  local dpi=$1 status=0
  shift
  bg_use_dpi_prefix "$dpi"
  trap bg_stop_dpi_prefix EXIT
  # As bg_start_test_env does: the services and the desktop start here, with
  # their output going nowhere, or they would hold the caller's pipes open.
  "$BG_WINE64" wineboot </dev/null >/dev/null 2>&1 || true
  "$BG_WINE64" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  "$BG_WINE64" "$@" || status=$?
  bg_stop_dpi_prefix
  trap - EXIT
  return $status
}
