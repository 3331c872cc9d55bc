# Sourced after tools/wine-env.sh: bg_use_dpi_prefix DPI moves WINEPREFIX to
# a prefix of its own whose display has DPI pixels per inch (Wine reads the
# user's LogPixels once, when a program starts, for the whole prefix). Such
# a prefix is made afresh from the tests' prefix in a few seconds: it takes
# a copy of its registry and shares its drive C:, so it costs 2 MB rather
# than the 700 MB of a prefix of its own. Its Wine server is stopped by
# bg_stop_test_env (bg_start_test_env starts it) or by bg_stop_dpi_prefix.

bg_use_dpi_prefix() {
  local dpi=$1 base=$WINEPREFIX
  local prefix="$BG_BUILD/wineprefix-${dpi}dpi"
  if [[ ! -f "$base/system.reg" ]]; then
    echo "$(basename "$0"): there is no Wine prefix in $base to copy yet: run make test" \
      "or tools/screenshots.sh (without BG_DPI) first" >&2
    exit 1
  fi
  # Its own programs are stopped first; the registry comes fresh each time.
  WINEPREFIX="$prefix" "$BG_WINESERVER" -k 2>/dev/null || true
  rm -rf "$prefix"
  mkdir -p "$prefix/dosdevices"
  cp "$base"/*.reg "$base/.update-timestamp" "$prefix/"
  ln -s "$base/drive_c" "$prefix/drive_c"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  ln -s / "$prefix/dosdevices/z:"
  export WINEPREFIX="$prefix"
  "$BG_WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
  # The server that reg started ends, so that bg_start_test_env finds the
  # prefix free.
  "$BG_WINESERVER" -w 2>/dev/null || true
}

bg_stop_dpi_prefix() {
  "$BG_WINESERVER" -k 2>/dev/null || true
}

# Runs a program in a prefix of its own at DPI, on the display of the test
# run that calls it (a CTest entry: tools/run-at-dpi.sh). Answers the
# program's exit status; the prefix's Wine server is stopped afterwards.
bg_run_at_dpi() {
  local dpi=$1 status=0
  shift
  bg_use_dpi_prefix "$dpi"
  "$BG_WINESERVER" -p
  # As bg_start_test_env does: the services and the desktop start here, with
  # their output going nowhere, or they would hold the caller's pipes open.
  "$BG_WINE64" wineboot </dev/null >/dev/null 2>&1 || true
  "$BG_WINE64" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  "$BG_WINE64" "$@" || status=$?
  bg_stop_dpi_prefix
  return $status
}
