#!/usr/bin/env bash
# Runs the test suite on a loaded machine, to show that it passes every time: the whole
# plain suite three times in a row, then the sanitizer build's hostile-owner,
# mounted-folder and end-to-end tests twice, each while one busy process keeps a core
# loaded. Prints each failure and ends non-zero when there was one. Not part of CI: run
# it after tools/setup.sh test has built both builds (about 11 minutes on 2 cores).
#
#   PLAIN_RUNS=3 SANITIZER_RUNS=2 tools/stress.sh
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build" sanitized="$root/build-sanitize"
plain_runs=${PLAIN_RUNS:-3} sanitizer_runs=${SANITIZER_RUNS:-2}
logs="$root/build/stress"
mkdir -p "$logs"

for folder in "$build:$plain_runs" "$sanitized:$sanitizer_runs"; do
    [ "${folder##*:}" -gt 0 ] || continue
    folder=${folder%:*}
    [ -f "$folder/CTestTestfile.cmake" ] || { echo "$folder is not built: run tools/setup.sh test first" >&2; exit 2; }
    cmake --build "$folder" >/dev/null || { echo "building $folder failed" >&2; exit 2; }
done

# One busy process on one core for the whole run, ended with the script.
( while :; do :; done ) &
busy=$!
trap 'kill "$busy" 2>/dev/null' EXIT

failures=0
# Runs ctest once in a build folder with the given arguments and prints what failed, from
# its log. A failed run's screenshots and program output are kept apart, since the next
# run of the same test overwrites them.
run_suite() {
    local name=$1 folder=$2 log="$logs/$1.log"
    shift 2
    local started=$SECONDS status=0
    ctest --output-on-failure -j 2 --test-dir "$folder" "$@" >"$log" 2>&1 || status=$?
    if [ "$status" = 0 ]; then
        echo "$name: passed ($((SECONDS - started)) s)"
        return
    fi
    failures=$((failures + 1))
    rm -rf "$logs/$name-artefacts"
    cp -r "$folder/test-artefacts" "$logs/$name-artefacts" 2>/dev/null || true
    echo "$name: FAILED ($((SECONDS - started)) s; the whole output is in $log, what the tests kept in $logs/$name-artefacts):"
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed 's/^/    /'
    # What each failing test said of its failure: the script's or the test case's own lines.
    grep -E -A4 ': FAILED:$|^FAILED: ' "$log" | head -n 60 | sed 's/^/      /'
}

for run in $(seq "$plain_runs"); do
    run_suite "plain-$run" "$build"
done
for run in $(seq "$sanitizer_runs"); do
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_suite "sanitizer-$run" "$sanitized" -R '^(hostile_folder_owner|mounted_folders|e2e_.*)$'
done

echo "$failures of $((plain_runs + sanitizer_runs)) runs failed"
[ "$failures" = 0 ]
