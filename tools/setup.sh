#!/usr/bin/env bash
# One command from a fresh Debian 12 machine: installs what the installer needs,
# builds it, and then either opens the installer window (run) or runs the whole
# test suite (test): the tests, the Windows program's under Wine, then the sanitizer
# build of the tests and the fuzzers.
# Safe to run again: installed and built parts are reused.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
action=${1:-}

case "$action" in
    run|test) ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

"$root/tools/install-deps.sh"
# Each test run starts its own X display on the first free number (an empty TEST_DISPLAY),
# so two runs on one machine never meet.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEST_DISPLAY= >/dev/null
cmake --build "$build"

if [ "$action" = run ]; then
    exec "$build/PluginManager_artefacts/Release/td_installer"
fi

# Both stages run whatever the first one found, and any failure fails the command.
failed=()
ctest --test-dir "$build" --output-on-failure -j 2 || failed+=("the tests in $build")

# The Windows program, cross-compiled with MinGW-w64, and its tests under Wine.
windows="$root/build-windows"
cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW64Toolchain.cmake" >/dev/null
cmake --build "$windows" --target PluginManager WineSteps
ctest --test-dir "$windows" --output-on-failure || failed+=("the Windows tests in $windows")

# The same tests again, built with clang's address and undefined-behaviour
# sanitizers, and the fuzz targets run for a bounded time each.
sanitized="$root/build-sanitize"
cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPLUGIN_MANAGER_SANITIZE=ON -DTEST_DISPLAY= >/dev/null
cmake --build "$sanitized"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$sanitized" --output-on-failure -j 2 || failed+=("the sanitizer build's tests in $sanitized")

if [ "${#failed[@]}" -gt 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
