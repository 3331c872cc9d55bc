#!/usr/bin/env bash
# Runs tools/install-deps.sh against stand-ins for dpkg-query, apt-get and npm
# that come first on PATH, so the machine's packages are never touched: one
# package looks missing, and apt-get answers as it does while another process
# holds a lock. CTest runs it as install_deps_lock_wait.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ $(id -u) -ne 0 ]]; then
  # As another user the script calls apt-get through sudo, which does not
  # search our PATH.
  echo "install-deps runs apt-get through sudo here; the stand-ins need root" >&2
  if [[ "${CI:-}" == true ]]; then echo "0 passed, 1 failed"; exit 1; fi
  echo "0 passed, 0 failed, 1 skipped"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
# Every package is installed except xauth.
for last; do :; done
[ "$last" = xauth ] && { echo "dpkg-query: no packages found matching xauth" >&2; exit 1; }
printf 'install ok installed'
EOF
# apt-get: the command named in $APT_LOCKED ("update" or "install") fails
# with the lock message $APT_LOCK_TIMES times, then succeeds; $APT_FAIL makes
# every install fail with another error. Each call is logged.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "$*" >>"$APT_LOG"
cmd=""
for a; do case $a in update|install) cmd=$a;; esac; done
if [[ "$cmd" == "$APT_LOCKED" ]]; then
  n=$(grep -c -w "$cmd" "$APT_LOG")
  if ((n <= APT_LOCK_TIMES)); then
    if [[ $cmd == update ]]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    else
      echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
      echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    fi
    exit 100
  fi
fi
if [[ "$cmd" == install && -n "${APT_FAIL:-}" ]]; then
  echo "E: Unable to locate package xauth" >&2
  exit 100
fi
exit 0
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/bin/npm"
chmod +x "$work/bin/"*

passed=0
failed=0
# name | locked command | lock failures | APT_FAIL | lock wait (s) | expected status | expected apt-get calls | text the output must hold
cases=(
  "update waits for the lists lock|update|1||60|0|update -qq;update -qq;install -y -qq xauth|waiting for it, at most 1 min"
  "install waits for the frontend lock|install|1||60|0|update -qq;install -y -qq xauth;install -y -qq xauth|/var/lib/dpkg/lock-frontend, held by process 4242 (unattended-upgr)"
  "a lock held too long gives up|install|99||0|1|update -qq;install -y -qq xauth|still holds its lock (/var/lib/dpkg/lock-frontend"
  "another failure is not waited for|none|0|1|60|100|update -qq;install -y -qq xauth|Unable to locate package xauth"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name locked times fail wait want_status want_calls want_text <<<"$c"
  log="$work/apt.log"
  : >"$log"
  out=$(PATH="$work/bin:$PATH" APT_LOG="$log" APT_LOCKED="$locked" APT_LOCK_TIMES="$times" \
    APT_FAIL="$fail" BG_APT_LOCK_WAIT="$wait" bash "$root/tools/install-deps.sh" 2>&1)
  status=$?
  calls=$(paste -s -d ';' "$log")
  if [[ $status == "$want_status" && "$calls" == "$want_calls" && "$out" == *"$want_text"* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
    echo "  status $status (expected $want_status)"
    echo "  apt-get calls: $calls"
    echo "  expected:      $want_calls"
    echo "  output (expected to hold \"$want_text\"):"
    sed 's/^/    /' <<<"$out"
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
