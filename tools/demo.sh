#!/usr/bin/env bash
# The program's main job, start to end: builds the x86_64 program, lists the
# sample Favorites tree of tools/demo in batch mode under Wine, checks that the
# page was written and takes a screenshot of it with headless Chromium.
#   tools/demo.sh            (BG_BUILD overrides the build folder)
# Everything lands in $BG_BUILD/demo: Favorites/, demo.ini, site/index.htm
# and site/index.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BG_BUILD=${BG_BUILD:-$root/build/x86_64}
demo=$BG_BUILD/demo
source "$root/tools/demo/program.sh"

echo "Building the program in $BG_BUILD ..."
bg_build_program "$root"

# The prefix first: a run refused because it is in use keeps the last demo's
# page and screenshot.
source "$root/tools/wine-env.sh"
bg_start_test_env

# A fresh copy of the sample tree; git keeps no empty folder, so it is made here.
rm -rf "$demo"
mkdir -p "$demo/site"
cp -r "$root/tools/demo/Favorites" "$demo/Favorites"
mkdir "$demo/Favorites/Read Later"

page=$demo/site/index.htm
settings=$demo/demo.ini
rm -f "$page"

# Keys as the program's own writer names them; auto=true makes it a batch run.
# Colours are Windows colour values: red + 256 * green + 65536 * blue.
write_settings() {
  printf '%s\r\n' \
    "#	Brambleleaf Gold" "" \
    "auto=true" \
    "root=$(bg_windows_path "$demo/Favorites")" \
    "output=$(bg_windows_path "$page")" \
    "icons=icons" \
    "title=Sample Favorites" \
    "animation=Folder" \
    "foldersfirst=true" "sortedoutput=true" "incsubfolders=true" \
    "includealttext=true" "showFileNAme=true" \
    "expandall=true" "twocolumn=true" "toplink=true" "includeCredits=true" \
    "bkcolour=16252156" "textcolour=2236962" "linkcolour=10506260" \
    "activecolour=1973960" "visitcolour=9187950" \
    "Font=Arial" "FontSize=10" "FontWeight=400" "FontAttr=0"
}
# A file without a byte-order mark is read line by line as UTF-8 where the
# line is valid UTF-8, else one character per byte; a build path outside
# ASCII goes as UTF-16 with its mark, which leaves the reader nothing to guess.
if write_settings | LC_ALL=C grep -q '[^[:print:][:space:]]'; then
  { printf '\xff\xfe'; write_settings | iconv -f UTF-8 -t UTF-16LE; } >"$settings"
else
  write_settings >"$settings"
fi

echo "Writing the page: brambleleaf.exe -c $(bg_windows_path "$settings")"
status=0
# A batch run that meets a missing folder shows its error and waits for a
# person; nobody is there to answer, so it is cut off.
timeout 120 "$BG_WINE64" "$BG_PROGRAM" -c "$(bg_windows_path "$settings")" </dev/null || status=$?
bg_stop_test_env
# The program's own statuses, as the README's table gives them.
case $status in
  0) ;;
  1) echo "demo: brambleleaf.exe ended with exit status 1: no page was written" >&2
     exit 1 ;;
  2) echo "demo: brambleleaf.exe ended with exit status 2: the page was written, but not all of its pictures or its menu script" >&2 ;;
  124) echo "demo: brambleleaf.exe did not end within 120 s and was stopped (a batch run that meets a missing folder waits for a person)" >&2
     exit 1 ;;
  *) echo "demo: brambleleaf.exe ended with exit status $status, which is none of the program's own (0, 1, 2): it did not finish its run" >&2
     exit 1 ;;
esac
if [[ ! -s "$page" ]]; then
  echo "demo: brambleleaf.exe ended with exit status $status, but $page is missing" >&2
  exit 1
fi

echo "Taking a screenshot of the page with headless Chromium ..."
# A local file only: the page's links are not followed, and no host name is
# resolved, so nothing leaves this machine.
shot=$demo/site/index.png
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
  --disable-background-networking --disable-component-update --disable-sync \
  --disable-default-apps --disable-extensions --no-first-run --no-default-browser-check \
  --host-resolver-rules="MAP * ~NOTFOUND" --user-data-dir="$profile" \
  --window-size=820,300 --screenshot="$shot" "file://$page" >/dev/null 2>&1 || true
if [[ ! -s "$shot" ]]; then
  echo "demo: Chromium made no screenshot of the page" >&2
  exit 1
fi

echo
echo "The page:       $page"
echo "Its pictures:   $demo/site/icons"
echo "Screenshot:     $shot"
echo "Settings file:  $settings"
if ((status == 2)); then
  echo "demo: failed: the page is there, but not all of its pictures or its menu script (exit status 2)" >&2
  exit 1
fi
