#!/usr/bin/env bash
# Checks the compiled help file against its sources: every file of the
# project and the contents file are inside it, the contents and the project
# name the same pages, and the pages are static (no scripts, and no web
# address but the maker's).
#   check_help.sh <compiled .chm> <help source folder>
set -uo pipefail

chm=${1:?usage: check_help.sh <compiled .chm> <help source folder>}
src=${2:?usage: check_help.sh <compiled .chm> <help source folder>}
maker_site="http://www.example.com/"
passed=0
failed=0

check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1)); echo "ok   $what"
  else
    failed=$((failed + 1)); echo "FAIL $what"
  fi
}

# The lines of the project's [FILES] section, and its contents file.
project_files() {
  sed -n '/^\[FILES\]/,/^\[/{/^\[/d;/^[[:space:]]*$/d;s/\r$//;p}' "$src/brambleleaf.hhp"
}
contents_file=$(sed -n 's/^Contents file=\(.*\)\r\{0,1\}$/\1/p' "$src/brambleleaf.hhp")
# Pages named by the table of contents.
contents_pages() {
  grep -io '<param name="Local" value="[^"]*"' "$src/$contents_file" | sed 's/.*value="\([^"]*\)"/\1/' | sort -u
}

if ! command -v chmls-3.2.2 >/dev/null; then
  echo "chmls-3.2.2 not found (package fp-utils-3.2.2; run tools/install-deps.sh)" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
if [[ ! -s "$chm" ]]; then
  echo "no compiled help file at $chm" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

listing=$(chmls-3.2.2 -n list "$chm" 2>/dev/null)
in_chm() { grep -qxF "/$1" <<<"$listing"; }

check "contents file $contents_file is named by the project" test -n "$contents_file"
for f in $(project_files) $contents_file; do
  check "$f is in the compiled file" in_chm "$f"
done

project_pages=$(project_files | grep -i '\.htm$' | sort -u)
check "the contents name every page of the project, and no other" \
  test "$(contents_pages)" == "$project_pages"

for page in $project_pages; do
  check "$page has no script" bash -c '! grep -qi "<script\|javascript:\|\bon[a-z]*=" "$1"' _ "$src/$page"
  addresses=$(grep -o 'https\?://[^"<> ]*' "$src/$page" | grep -v '^http://www\.w3\.org/' | grep -vxF "$maker_site" || true)
  check "$page links no web address but the maker's" test -z "$addresses"
done

echo "$passed passed, $failed failed"
((failed == 0))
