#!/usr/bin/env bash
# Serves PAGE_DIR on a free loopback port and runs the browser checks on the
# pages in it with Debian's Chromium. PAGE_DIR holds folder/, folder-expand/,
# menu/, files/ and pictures/ as the generator's BrowserPages test writes them.
#   tests/generator/browser/run_browser_tests.sh PAGE_DIR
# Needs: python3, node, /usr/bin/chromium, and `npm ci` run in this folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [[ $# -ne 1 || ! -d "$1" ]]; then
  echo "usage: $0 PAGE_DIR (an existing folder)" >&2
  exit 2
fi
page_dir=$(cd "$1" && pwd)

for page in folder/index.htm folder-expand/index.htm menu/index.htm files/index.htm pictures/index.htm; do
  if [[ ! -f "$page_dir/$page" ]]; then
    echo "missing $page_dir/$page: run the generator's BrowserPages test first" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
done
if [[ ! -d "$here/node_modules/playwright-core" ]]; then
  echo "playwright-core is not installed: run 'npm ci' in $here" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
if [[ ! -x /usr/bin/chromium ]]; then
  echo "/usr/bin/chromium is missing: apt-get install chromium" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

# Chromium keeps crash reports and caches in its home whatever its profile:
# it gets one of its own beside the pages, and the user's is left alone.
export HOME="$(dirname "$page_dir")/browser-home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME"

log=$(mktemp)
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap cleanup EXIT

# Port 0: the system picks a free port, which the server then reports.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$page_dir" >"$log" 2>&1 &
server_pid=$!

port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)
  [[ -n "$port" ]] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "the page server did not start:" >&2
  cat "$log" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

status=0
node "$here/browser_test.js" "http://127.0.0.1:$port" || status=$?
exit $status
