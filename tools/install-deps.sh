#!/usr/bin/env bash
# Installs, only where missing, the Debian 12 packages that the build and the
# tests need. Safe to run again: a machine that has everything is left alone.
# When another apt or dpkg holds the package manager's locks (on a fresh
# machine the automatic updates often do), it waits for them, up to
# BG_APT_LOCK_WAIT seconds (default 600), and then gives up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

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

lock_wait=${BG_APT_LOCK_WAIT:-600}
retry_interval=5
minutes() {
  if (($1 < 60)); then echo "$1 s"
  elif (($1 % 60)); then echo "$(($1 / 60)) min $(($1 % 60)) s"
  else echo "$(($1 / 60)) min"; fi
}
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

# apt-get with its arguments, tried again while another process holds one of
# the locks. apt's own DPkg::Lock::Timeout is not used: it covers the dpkg
# locks only (apt-get update fails at once on the lists lock), and it waits
# in silence when quiet. The wait is the sum of the pauses between attempts,
# not a reading of the clock: apt fails at once on a held lock, and the give-up
# point is then a number of attempts, the same on a slow machine and in a test
# that stands in for sleep.
apt_get() {
  local err message status holder waited=0 next_word=0 pause
  err=$(mktemp)
  while :; do
    status=0
    $sudo apt-get "$@" 2>"$err" || status=$?
    message=""
    IFS= read -r -d '' message <"$err" || true
    if ((status == 0)) || [[ $message != *'Could not get lock'* ]]; then
      printf '%s' "$message" >&2
      rm -f "$err"
      return "$status"
    fi
    # Read with the shell's own matching: a wait may take a hundred attempts,
    # and a program started for each costs more than the attempt on a busy
    # machine.
    holder=""
    [[ $message =~ $lock_pattern ]] && holder=${BASH_REMATCH[1]%.}
    [[ $message =~ $holder_pattern ]] && holder+=", held by ${BASH_REMATCH[1]}"
    if ((waited >= lock_wait)); then
      echo "install-deps: gave up after $(minutes "$waited"): another package manager still holds its lock ($holder)." >&2
      echo "install-deps: let it finish (or stop it), then run the command again." >&2
      rm -f "$err"
      return 1
    fi
    if ((waited >= next_word)); then
      echo "install-deps: another package manager is at work ($holder); waiting for it, at most $(minutes "$lock_wait") ($(minutes "$waited") so far)" >&2
      next_word=$((waited + 30))
    fi
    # The last pause ends at the limit itself, for a wait that is no multiple
    # of the retry interval.
    pause=$((lock_wait - waited < retry_interval ? lock_wait - waited : retry_interval))
    sleep "$pause"
    waited=$((waited + pause))
  done
}
# apt's words for a held lock: the lock file, and the process holding it.
lock_pattern=$'Could not get lock ([^ \n]*)'
holder_pattern=$' It is held by (process [0-9]* \([^)\n]*\))'

missing=()
# Node.js may come from another source than Debian; only its absence matters.
command -v npm >/dev/null || missing+=(nodejs npm)
# One query for all of them; it names each package it knows, in its own order.
installed=$'\n'$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)$'\n'
for p in "${packages[@]}"; do
  [[ $installed == *$'\n'"$p install ok installed"$'\n'* ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  apt_get update -qq
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq "${missing[@]}" >/dev/null
fi

# The browser tests drive Debian's Chromium with playwright-core (no browser
# download). npm keeps its cache and logs in the build folder, not in HOME.
browser_tests="$root/tests/generator/browser"
if [[ ! -d "$browser_tests/node_modules/playwright-core" || "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]]; then
  echo "install-deps: installing the browser tests' npm packages"
  (cd "$browser_tests" && npm ci --no-audit --no-fund --no-update-notifier --loglevel=error \
    --cache "$root/build/npm-cache")
fi
