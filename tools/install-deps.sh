#!/usr/bin/env bash
# Installs, only where missing, the Debian 12 packages that the build and the
# tests need. Safe to run again: a machine that has everything is left alone.
set -euo pipefail

packages=(
  cmake make python3
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 xvfb xauth
  googletest
  libxml2-utils w3c-sgml-lib
  chromium
  fp-utils-3.2.2  # chmcmd and chmls: compile and list the help file
  fonts-droid-fallback fonts-noto-color-emoji  # Japanese letters and emoji in the demo's screenshot
)

missing=()
# Node.js may come from another source than Debian; only its absence matters.
command -v npm >/dev/null || missing+=(nodejs npm)
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The browser tests drive Debian's Chromium with playwright-core (no browser download).
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/generator/browser"
if [[ ! -d "$browser_tests/node_modules/playwright-core" || "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]]; then
  echo "install-deps: installing the browser tests' npm packages"
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
