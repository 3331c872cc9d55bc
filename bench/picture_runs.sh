#!/usr/bin/env bash
# Batch runs with many file-type pictures of the user's, timed: every
# picture file is copied into the pictures folder under the name the page
# gives it, so the run's time grows with their number and with the names
# the pictures share.
#
#   BG_BUILD=build/x86_64 bench/picture_runs.sh [--pictures 10000] [--rounds 3]
#       [--listed N] [--shapes "distinct one-name dotted missing in-place override-off"]
#       [--program PATH]
#
# Six shapes, each run --rounds times: "distinct", every picture a name of
# its own (one of them named like the link picture, url.gif); "one-name",
# every picture named pic.gif in a folder of its own; "dotted", the
# distinct pictures typed with a dot at the end (url.gif.), which the
# system reads as the file without it; "missing", paths of pictures that do
# not exist; "in-place", the distinct pictures already in the pictures
# folder (put there before each run), used where they lie, url.gif too
# (the link picture is then written as "url (2).gif"); the run must leave
# every one of them as it was; "override-off", the distinct pictures with
# "Override Images?" off: the page uses none of them, yet each file stays
# the user's, so the run still reads what each row names. One other file is
# listed for each of the first --listed file types (default: all of them),
# so the page shows those pictures. Prints the seconds
# of each run and its exit status; the exit code is 0 when every run
# exited as its shape should (0, and 2 where the pictures are missing) and
# wrote one picture per file type (none where they are missing or not used).
set -euo pipefail
pictures=10000
rounds=3
listed=""
shapes="distinct one-name dotted missing in-place override-off"
source "$(dirname "$0")/program_runs.sh" "$@"
set -- "${options[@]+"${options[@]}"}"
while (($#)); do
  case "$1" in
    --pictures) pictures=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --listed) listed=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    *) echo "picture_runs: unknown argument $1" >&2; exit 2 ;;
  esac
done

work="$BG_BUILD/picture-runs"
rm -rf "$work"
mkdir -p "$work/Links" "$work/pics"
printf '[InternetShortcut]\r\nURL=http://www.example.com/\r\n' >"$work/Links/Link.url"
for ((i = 0; i < ${listed:-$pictures}; i++)); do
  : >"$work/Links/file.t$i"
done
# Both shapes' pictures: pics/d<i>.gif, and pics/<i>/pic.gif.
python3 - "$work/pics" "$pictures" <<'EOF'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, "url.gif" if i == 0 else "d%d.gif" % i), "wb") as f:
        f.write(b"GIF89a %d" % i)
    os.makedirs(os.path.join(folder, str(i)), exist_ok=True)
    with open(os.path.join(folder, str(i), "pic.gif"), "wb") as f:
        f.write(b"GIF89a one %d" % i)
EOF

# settings <shape> <file>
settings() {
  local shape=$1 file=$2 i picture override=true
  if [[ $shape == override-off ]]; then override=false; fi
  {
    printf 'auto=true\r\nroot=%s\r\noutput=%s\r\nincludeall=true\r\noverrideImage=%s\r\n' \
      "$(windows_path "$work/Links")" "$(windows_path "$work/out-$shape/page.htm")" "$override"
    for ((i = 0; i < pictures; i++)); do
      if ((i == 0)); then picture=url.gif; else picture=d$i.gif; fi
      case $shape in
        distinct | override-off) picture="$(windows_path "$work/pics/$picture")" ;;
        dotted) picture="$(windows_path "$work/pics/$picture")." ;;
        missing) picture="$(windows_path "$work/pics/gone/$picture")" ;;
        in-place) picture="$(windows_path "$work/out-$shape/icons/$picture")" ;;
        *) picture="$(windows_path "$work/pics/$i/pic.gif")" ;;
      esac
      printf 'image%d=t%d;%s\r\n' $((i + 4)) "$i" "$picture"
    done
  } >"$file"
}

failed=0
for shape in $shapes; do
  settings "$shape" "$work/$shape.ini"
  for ((round = 1; round <= rounds; round++)); do
    rm -rf "$work/out-$shape"
    mkdir -p "$work/out-$shape"
    if [[ $shape == in-place ]]; then
      mkdir -p "$work/out-$shape/icons"
      find "$work/pics" -maxdepth 1 -type f -exec cp -t "$work/out-$shape/icons" {} +
    fi
    start=$(date +%s.%N)
    status=0
    "$BG_WINE64" "$program" -c "$(windows_path "$work/$shape.ini")" </dev/null >/dev/null 2>&1 || status=$?
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
    # The standard pictures (7, the file-type icons 14) and one per type.
    written=$(find "$work/out-$shape/icons" -type f 2>/dev/null | wc -l)
    printf '%-12s round %d: %6.2f s, status %d, %d files in icons\n' "$shape" "$round" "$seconds" "$status" "$written"
    expected_status=0 expected_files=$((pictures + 21))
    case $shape in
      missing) expected_status=2 expected_files=21 ;;
      override-off) expected_files=21 ;;
    esac
    if ((status != expected_status || written != expected_files)); then failed=1; fi
    if [[ $shape == in-place ]]; then
      # Every picture of the user's as it was.
      changed=0
      for file in "$work/pics"/*.gif; do
        cmp -s "$file" "$work/out-$shape/icons/$(basename "$file")" || changed=$((changed + 1))
      done
      printf '%-12s round %d: %d of the pictures in place changed\n' "$shape" "$round" "$changed"
      if ((changed != 0)); then failed=1; fi
    fi
  done
done
exit $failed
