# Sourced by the benchmark scripts that run the program itself: takes
# "--program PATH" out of the arguments (the default is the program the
# build made), starts the tests' Wine environment and display, and offers
# windows_path. The script's own options stay in options[].
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BG_BUILD=${BG_BUILD:-$root/build/x86_64}
program=""
options=()
while (($#)); do
  if [[ $1 == --program ]]; then program=$2; shift 2; else options+=("$1"); shift; fi
done
program=${program:-$BG_BUILD/mainwindow/brambleleaf.exe}
[[ -f "$program" ]] || { echo "$(basename "$0"): no program at $program" >&2; exit 2; }
source "$root/tools/wine-env.sh"
bg_start_test_env
# A host path as Wine shows it, under Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
