#!/usr/bin/env bash
# Builds the installer and prints the benchmark table: the install and uninstall
# passes against bsdtar, unzip, rm -rf and the zlib-and-write floor, start-up,
# painting and peak memory. Run as root after tools/setup.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

for tool in bsdtar:libarchive-tools unzip:unzip; do
    command -v "${tool%%:*}" >/dev/null || {
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${tool#*:}" >/dev/null
    }
done

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target Benchmark

# A display of its own, on the first number that no X server has taken.
display_state="$build/bench-display"
"$root/tests/helpers/display.sh" start "$display_state"
trap '"$root/tests/helpers/display.sh" stop "$display_state"' EXIT

on_disk="$build/bench-scratch"
mkdir -p "$on_disk"
DISPLAY=$(cat "$display_state/display") "$build/bench/Benchmark" "$build/generated" "$on_disk"
