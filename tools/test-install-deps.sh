#!/usr/bin/env bash
# Runs tools/install-deps.sh against stand-ins for dpkg-query, apt-get, npm
# and sleep that come first on PATH, so the machine's packages are never
# touched and no time passes: one package looks missing, apt-get answers as it
# does while another process holds a lock, and sleep only notes its pause.
# CTest runs it as install_deps_lock_wait.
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
# Every package is installed except xauth. As dpkg-query -W, it names the
# packages it knows and fails when one is not among them.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
status=0
for p; do
  case $p in
    -*) ;;
    xauth) echo "dpkg-query: no packages found matching xauth" >&2; status=1 ;;
    *) echo "$p install ok installed" ;;
  esac
done
exit $status
EOF
# apt-get: the command named in $APT_LOCKED ("update" or "install") fails
# with the lock message $APT_LOCK_TIMES times, then succeeds; $APT_FAIL makes
# every install fail with another error. Each call is logged. Only the
# shell's own commands: a case makes over a hundred calls.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "$*" >>"$APT_LOG"
cmd=""
for a; do case $a in update|install) cmd=$a;; esac; done
if [[ "$cmd" == "$APT_LOCKED" ]]; then
  n=0
  while read -r -a words; do
    for w in "${words[@]}"; do [[ $w == "$cmd" ]] && { n=$((n + 1)); break; }; done
  done <"$APT_LOG"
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
printf '#!/bin/sh\necho "$*" >>"$SLEEP_LOG"\n' >"$work/bin/sleep"
chmod +x "$work/bin/"*

# "text*n" in a list of the table stands for n of that item.
expand() {
  local item out=()
  local -a items
  IFS=';' read -r -a items <<<"$1"
  for item in "${items[@]}"; do
    if [[ $item =~ ^(.*)\*([0-9]+)$ ]]; then
      for ((i = 0; i < BASH_REMATCH[2]; i++)); do out+=("${BASH_REMATCH[1]}"); done
    else
      out+=("$item")
    fi
  done
  (IFS=';'; echo "${out[*]}")
}

passed=0
failed=0
# The wait is given in seconds and tried every 5 s, with word of it every 30 s:
# 60 s are 13 attempts with 12 pauses between them, the default 600 s are 121
# attempts with word at 0 s, 30 s, ... 570 s.
# name | locked command | lock failures | APT_FAIL | lock wait (s, "-" for
# none given) | expected status | expected apt-get calls | expected pauses (s)
# | expected words of waiting | text the output must hold
cases=(
  "update waits for the lists lock|update|1||60|0|update -qq*2;install -y -qq xauth|5|1|(/var/lib/apt/lists/lock, held by process 4242 (apt-get)); waiting for it, at most 1 min"
  "install waits for the frontend lock|install|1||60|0|update -qq;install -y -qq xauth*2|5|1|/var/lib/dpkg/lock-frontend, held by process 4242 (unattended-upgr)"
  "a lock freed at the last attempt of the wait is waited for|install|12||60|0|update -qq;install -y -qq xauth*13|5*12|2|at most 1 min (30 s so far)"
  "a lock held past the last attempt gives up at the limit|install|13||60|1|update -qq;install -y -qq xauth*13|5*12|2|gave up after 1 min: another package manager still holds its lock (/var/lib/dpkg/lock-frontend"
  "a wait that is no multiple of the interval ends at its limit|update|99||12|1|update -qq*4|5;5;2|1|gave up after 12 s"
  "the wait is 10 minutes unless given|install|999||-|1|update -qq;install -y -qq xauth*121|5*120|20|at most 10 min (9 min 30 s so far)"
  "a lock held too long gives up|install|99||0|1|update -qq;install -y -qq xauth||0|still holds its lock (/var/lib/dpkg/lock-frontend"
  "another failure is not waited for|none|0|1|60|100|update -qq;install -y -qq xauth||0|Unable to locate package xauth"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name locked times fail wait want_status want_calls want_pauses want_words want_text <<<"$c"
  want_calls=$(expand "$want_calls")
  want_pauses=$(expand "$want_pauses")
  log="$work/apt.log"
  sleeps="$work/sleep.log"
  : >"$log"
  : >"$sleeps"
  wait_setting=(BG_APT_LOCK_WAIT="$wait")
  [[ $wait == - ]] && wait_setting=(-u BG_APT_LOCK_WAIT)
  out=$(env "${wait_setting[@]}" PATH="$work/bin:$PATH" APT_LOG="$log" SLEEP_LOG="$sleeps" \
    APT_LOCKED="$locked" APT_LOCK_TIMES="$times" APT_FAIL="$fail" \
    bash "$root/tools/install-deps.sh" 2>&1)
  status=$?
  calls=$(paste -s -d ';' "$log")
  pauses=$(paste -s -d ';' "$sleeps")
  words=$(grep -c 'waiting for it' <<<"$out")
  if [[ $status == "$want_status" && "$calls" == "$want_calls" && "$pauses" == "$want_pauses" &&
        $words == "$want_words" && "$out" == *"$want_text"* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
    echo "  status $status (expected $want_status)"
    echo "  apt-get calls: $calls"
    echo "  expected:      $want_calls"
    echo "  pauses: $pauses"
    echo "  expected: $want_pauses"
    echo "  words of waiting: $words (expected $want_words)"
    echo "  output (expected to hold \"$want_text\"):"
    sed 's/^/    /' <<<"$out"
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
