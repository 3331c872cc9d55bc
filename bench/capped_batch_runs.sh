#!/usr/bin/env bash
# Batch runs whose settings files hold more than the memory left: 200 MB of
# distinct omit lines, and 200 MB of distinct image<n> lines, each run with
# the memory it holds capped (ulimit -d, 1 GB by default: Wine's own and
# what it commits for the program). An address-space cap (ulimit -v) counts
# Wine's reserved areas, some 1.8 GB, whatever the program commits in them.
# At 2 GB the omit lines fit (1.8 GB held) and the page's thread cannot be
# started: the program says so and stays open, as it should. Each run must
# either write its page (status 0) or end with status 1 and the old page
# kept, within two minutes.
#
#   BG_BUILD=build/x86_64 bench/capped_batch_runs.sh [--cap KB] [--megabytes 200]
#       [--program PATH]
#
# Prints each run's status, time and what became of the page; the exit code
# is 0 only when every run met the target. A run still going after two
# minutes is ended.
set -euo pipefail
cap=1048576
megabytes=200
source "$(dirname "$0")/program_runs.sh" "$@"
set -- "${options[@]+"${options[@]}"}"
while (($#)); do
  case "$1" in
    --cap) cap=$2; shift 2 ;;
    --megabytes) megabytes=$2; shift 2 ;;
    *) echo "capped_batch_runs: unknown argument $1" >&2; exit 2 ;;
  esac
done

work="$BG_BUILD/capped-batch-runs"
rm -rf "$work"
mkdir -p "$work/Links" "$work/out"
printf '[InternetShortcut]\r\nURL=http://www.example.com/\r\n' >"$work/Links/Example.url"
page="$work/out/page.htm"
head="auto=true\r\nroot=$(windows_path "$work/Links")\r\noutput=$(windows_path "$page")\r\n"

# Distinct lines in an order of their own (a multiple of a prime, modulo a
# count beyond the lines), as the foundation benchmark makes them.
make_file() {  # name, format of one line for a number
  python3 - "$work/$1.ini" "$2" "$megabytes" "$head" <<'EOF'
import sys
path, form, megabytes, head = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
with open(path, "w", newline="") as out:
    out.write(head.replace("\\r\\n", "\r\n") + "overrideImage=true\r\n")
    size, n, chunk = 0, 0, []
    while size < megabytes << 20:
        number = n * 7919 % 6000000
        line = form.replace("%N", str(number + 4)).replace("%P", "%07d" % number)
        chunk.append(line)
        size += len(line)
        n += 1
        if len(chunk) == 100000:
            out.write("".join(chunk))
            chunk = []
    out.write("".join(chunk))
EOF
}
make_file omit 'omit=C:\Favorites\Links\Folder %P'$'\r\n'
make_file image 'image%N=C:\Pictures\icon%P.gif'$'\r\n'

failed=0
for name in omit image; do
  printf 'the old page' >"$page"
  start=$(date +%s.%N)
  status=0
  (ulimit -d "$cap"; exec timeout -s KILL 150 "$BG_WINE64" "$program" -c "$(windows_path "$work/$name.ini")" \
    </dev/null >/dev/null 2>&1) || status=$?
  seconds=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
  if [[ "$(cat "$page")" == "the old page" ]]; then outcome="old page kept"
  elif [[ "$(tail -c 7 "$page")" == "</html>" ]]; then outcome="page written"
  else outcome="page broken"; fi
  met=no
  if awk -v s="$seconds" 'BEGIN { exit !(s <= 120) }' &&
    { [[ $status == 0 && $outcome == "page written" ]] || [[ $status == 1 && $outcome == "old page kept" ]]; }; then
    met=yes
  fi
  [[ $met == yes ]] || failed=1
  echo "$megabytes MB of $name lines, ulimit -d $cap: status $status in $seconds s, $outcome; target met: $met"
done
rm -f "$work"/*.ini
exit $failed
