#!/usr/bin/env bash
# Several batch runs of the program at once on one page, round after round,
# as a scheduler or two users starting the same settings file would: every
# run must exit with 0, and after each round the page must be whole and
# valid XHTML (xmllint, offline).
#
#   BG_BUILD=build/x86_64 bench/concurrent_runs.sh [--runs 4] [--rounds 30]
#       [--shortcuts 300] [--style Menu] [--program PATH]
#
# The program is the one the build made unless --program names another. It
# prints the exit statuses counted over all runs and the failed page checks;
# the exit code is 0 only when every run exited with 0 and every page check
# passed.
set -euo pipefail
runs=4
rounds=30
shortcuts=300
style=Menu
source "$(dirname "$0")/program_runs.sh" "$@"
set -- "${options[@]+"${options[@]}"}"
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --shortcuts) shortcuts=$2; shift 2 ;;
    --style) style=$2; shift 2 ;;
    *) echo "concurrent_runs: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [[ -z "${XML_CATALOG_FILES:-}" && -f /usr/share/xml/w3c-sgml-lib/schema/dtd/catalog.xml ]]; then
  export XML_CATALOG_FILES=/usr/share/xml/w3c-sgml-lib/schema/dtd/catalog.xml
fi

work="$BG_BUILD/concurrent-runs"
rm -rf "$work"
mkdir -p "$work/Links" "$work/out"
# Ten shortcuts a folder, every tenth folder one level deeper: a menu with
# sub-menus.
for ((i = 0; i < shortcuts; i++)); do
  folder="$work/Links/Folder $((i / 10))"
  if (((i / 10) % 10 == 9)); then folder="$work/Links/Folder $((i / 100))/Inner $((i / 10))"; fi
  mkdir -p "$folder"
  printf '[InternetShortcut]\r\nURL=http://www.example.com/%d\r\n' "$i" >"$folder/Link $i.url"
done

page="$work/out/page.htm"
for ((r = 0; r < runs; r++)); do
  printf 'auto=true\r\nroot=%s\r\noutput=%s\r\nanimation=%s\r\ntitle=Run %d\r\n' \
    "$(windows_path "$work/Links")" "$(windows_path "$page")" "$style" "$r" >"$work/run$r.ini"
done

declare -A statuses=()
bad_pages=0
start=$(date +%s.%N)
for ((round = 1; round <= rounds; round++)); do
  pids=()
  for ((r = 0; r < runs; r++)); do
    "$BG_WINE64" "$program" -c "$(windows_path "$work/run$r.ini")" </dev/null >/dev/null 2>&1 &
    pids+=($!)
  done
  round_statuses=""
  for pid in "${pids[@]}"; do
    status=0
    wait "$pid" || status=$?
    statuses[$status]=$((${statuses[$status]:-0} + 1))
    round_statuses+=" $status"
  done
  problem=""
  if [[ ! -f "$page" ]]; then
    problem="no page"
  elif [[ "$(tail -c 7 "$page")" != "</html>" ]]; then
    problem="page not whole"
  elif command -v xmllint >/dev/null && [[ -n "${XML_CATALOG_FILES:-}" ]] &&
    xmllint --valid --nonet --noout "$page" 2>&1 | grep -qE 'error|warning'; then
    problem="page not valid"
  elif (($(grep -oE 'href="http://www\.example\.com/[0-9]+"' "$page" | sort -u | wc -l) != shortcuts)); then
    problem="page does not link every shortcut"
  fi
  if [[ -n "$problem" ]]; then bad_pages=$((bad_pages + 1)); fi
  printf 'round %2d: statuses%s%s\n' "$round" "$round_statuses" "${problem:+  ($problem)}"
done
end=$(date +%s.%N)

total=$((runs * rounds))
summary=""
for status in $(printf '%s\n' "${!statuses[@]}" | sort -n); do
  summary+=" status $status: ${statuses[$status]},"
done
echo "$runs runs x $rounds rounds ($shortcuts shortcuts, $style style), $total runs:${summary%,}"
echo "page checks failed: $bad_pages of $rounds; $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }') s"
[[ "${statuses[0]:-0}" == "$total" && $bad_pages == 0 ]]
