#!/usr/bin/env bash
# Checks the pages that generator_tests wrote into a folder (BG_PAGE_OUT)
# with xmllint, offline, against the W3C XHTML 1.0 DTDs of Debian's
# w3c-sgml-lib catalog. Every page must be valid XHTML 1.0 Transitional,
# but for a page of the program (it ends with the footer "credits") that
# goes without the badge "Valid XHTML 1.0!": the badge is left off only
# where the options make the page invalid, so such a page must not be
# valid. The help pages are checked here too. The pages named after the
# folder on the command line must be among them, so that no style's pages
# go unchecked because they were not written.
#   validate_pages.sh <folder with the pages> [name of a page that must be there...]
set -uo pipefail

folder=${1:?usage: validate_pages.sh <folder with the pages> [page name...]}
shift

if ! command -v xmllint >/dev/null; then
  echo "validate_pages: xmllint not found (package libxml2-utils)" >&2
  exit 1
fi
if [[ -z "${XML_CATALOG_FILES:-}" ]]; then
  for catalog in /usr/share/xml/w3c-sgml-lib/schema/dtd/catalog.xml /etc/xml/catalog; do
    if [[ -f "$catalog" ]]; then export XML_CATALOG_FILES="$catalog"; break; fi
  done
fi
if [[ -z "${XML_CATALOG_FILES:-}" ]]; then
  echo "validate_pages: no XML catalog with the XHTML DTDs (package w3c-sgml-lib)" >&2
  exit 1
fi

shopt -s nullglob
pages=("$folder"/*.htm)
if ((${#pages[@]} == 0)); then
  echo "validate_pages: no pages in $folder (run generator_tests with BG_PAGE_OUT set)" >&2
  exit 1
fi

failed=0
for name in "$@"; do
  if [[ ! -f "$folder/$name" ]]; then
    echo "FAIL $name: not among the pages in $folder"
    failed=1
  fi
done
for page in "${pages[@]}"; do
  name=$(basename "$page")
  output=$(xmllint --valid --nonet --noout "$page" 2>&1)
  errors=$(grep -E 'error|warning' <<<"$output" || true)
  if grep -qF '<div class="credits">' "$page" && ! grep -qF 'alt="Valid XHTML 1.0!"' "$page"; then
    if [[ -z "$errors" ]]; then
      echo "FAIL $name: valid, but without the badge"
      failed=1
    else
      echo "ok   $name (not valid, no badge)"
    fi
  elif [[ -n "$errors" ]]; then
    echo "FAIL $name"
    echo "$output"
    failed=1
  else
    echo "ok   $name"
  fi
done
exit $failed
