#!/usr/bin/env bash
# The Windows program's command line under Wine, as a deployment script runs it: no window,
# exit statuses as Windows gives them (read through the command interpreter: a Unix status
# keeps only the low byte of 1618), machine-wide and per user. A fresh prefix in this test's
# scratch holds every folder: C:\Program Files, C:\ProgramData and the account's own.
#   command_line.sh TD_INSTALLER_EXE WINE_STEPS_EXE
source "$(dirname "$0")/../helpers/wine.sh"
steps=$2
unset DISPLAY
make_prefix

vst3="$common_files/VST3/Glass Tundra Lights.vst3"
clap="$common_files/CLAP/Glass Tundra Lights.clap"
aax="$common_files/Avid/Audio/Plug-Ins/Glass Tundra Lights.aaxplugin"
user_common="$drive_c/users/$(id -un)/AppData/Local/Programs/Common"
printf '@"%s" %%*\r\n@echo exit status %%errorlevel%%\r\n' "$("$wine" winepath -w "$app")" >"$drive_c/run.bat"
printf '@"%s" not-elevated "%s" %%*\r\n@echo exit status %%errorlevel%%\r\n' \
    "$("$wine" winepath -w "$steps")" "$("$wine" winepath -w "$app")" >"$drive_c/run-not-elevated.bat"

# Runs the program (elevated, as Wine starts every program, unless the first argument is
# not-elevated); its output in $out, its exit status in $status.
run() {
    local script='C:\run.bat' all
    [ "$1" != not-elevated ] || { script='C:\run-not-elevated.bat'; shift; }
    all=$(timeout 120 "$wine" cmd /c "$script" "$@" 2>"$scratch/err" | tr -d '\r') || true
    status=$(sed -n 's/^exit status \([0-9-]*\)$/\1/p' <<<"$all" | tail -n 1)
    out=$(grep -v '^exit status [0-9-]*$' <<<"$all" || true)
}
exits() { [ "$status" = "$1" ] || { echo "  exit status $status, expected $1; out: $out" >&2; return 1; }; }
says() { grep -q -- "$2" <<<"$1" || { echo "  \"$2\" not in: $1" >&2; return 1; }; }
no_staging_in() { test -z "$(find "$@" -mindepth 1 -maxdepth 1 -name '.*staging-*' 2>/dev/null)"; }

# What a pass stopped half way left: a staging folder of the Unix user that runs Wine, which
# Wine reports as the process's own user, and one of another Unix user's, reported as anonymous.
left="$common_files/CLAP/.Glass Tundra Lights.clap.staging-0123456789abcdef"
foreign="$common_files/CLAP/.Glass Tundra Lights.clap.staging-fedcba9876543210"
mkdir -p "$left/Glass Tundra Lights.clap" "$foreign"
chown nobody "$foreign"

run --install vst3,clap
check "install of two formats exits 0" exits 0
check "the pass removed the staging folder an earlier one left" test ! -e "$left"
check "and left another user's folder of that name alone" test -d "$foreign"
rmdir "$foreign"
check "one line per format, naming the Windows folder" \
    says "$out" '^VST3 install ok: C:\\Program Files\\Common Files\\VST3\\Glass Tundra Lights.vst3$'
check "the VST3 module is on disk" test -f "$vst3/Contents/x86_64-win/Glass Tundra Lights.vst3"
check "the CLAP module is on disk" test -f "$clap"
check "AAX was not named and stays away" test ! -e "$aax"
check "no staging folder is left" no_staging_in "$common_files/VST3" "$common_files/CLAP"

run --install all
check "install of every format exits 0" exits 0
run --status --json
check "status as JSON exits 0" exits 0
check "the JSON gives every format installed, AAX with its version" python3 - "$out" <<'PY'
import json, sys
formats = json.loads(sys.argv[1])
assert [f["format"] for f in formats] == ["VST3", "CLAP", "AAX"], formats
assert [f["status"] for f in formats] == ["INSTALLED", "INSTALLED", "v1.0.12.0 INSTALLED"], formats
assert [f["version"] for f in formats] == ["", "", "1.0.12.0"], formats
assert formats[1]["path"] == "C:\\Program Files\\Common Files\\CLAP\\Glass Tundra Lights.clap", formats
PY

run --verify all
check "verify of a sound install exits 0" exits 0
printf 'changed' >>"$clap"
run --verify clap
check "verify of a changed module exits 1" exits 1

# Another pass holds the lock, the named mutex every installer of the maker shares.
"$wine" "$steps" hold-lock 'C:\lock-held' 2>/dev/null &
holder=$!
for _ in $(seq 100); do [ -e "$drive_c/lock-held" ] && break; sleep 0.1; done
run --uninstall all
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
check "a pass while another holds the lock exits 1618" exits 1618
check "and leaves the items alone" test -f "$vst3/Contents/x86_64-win/Glass Tundra Lights.vst3"

run --uninstall all
check "uninstall exits 0" exits 0
check "every item is gone" test ! -e "$vst3" -a ! -e "$clap" -a ! -e "$aax"
check "the format folders stay" test -d "$common_files/VST3" -a -d "$common_files/CLAP"

run --install vst3 --no-such-option
check "a usage error exits 2" exits 2

# Not elevated, as a user's own script runs it: the machine needs the rights, the account's
# own folders do not.
run not-elevated --install vst3
check "without rights a machine-wide install exits 3" exits 3
check "and installs nothing" test ! -e "$vst3"

run not-elevated --install vst3,clap --user --json
check "a per-user install exits 0" exits 0
check "into the account's per-user folders" test -f "$user_common/CLAP/Glass Tundra Lights.clap" \
    -a -f "$user_common/VST3/Glass Tundra Lights.vst3/Contents/x86_64-win/Glass Tundra Lights.vst3"
check "no staging folder is left per user" no_staging_in "$user_common/VST3" "$user_common/CLAP"
check "nothing machine-wide" test ! -e "$vst3" -a ! -e "$clap"

run not-elevated --user --install aax
check "AAX per user fails" exits 1
check "with its reason" says "$out" "^AAX install failed: AAX has no per-user folder"

run not-elevated --user --uninstall all
check "a per-user uninstall exits 0" exits 0
check "and removes the items" test ! -e "$user_common/CLAP/Glass Tundra Lights.clap"

# Elevated, as an administrator's own script runs it.
run --user --install clap
check "an elevated per-user install exits 0" exits 0
check "and leaves no staging folder" no_staging_in "$user_common/CLAP"

# The log an administrator's script names: made, then appended to, and never written through a
# link on its folder's path, into a file with a second name, or into another user's file.
mkdir -p "$drive_c/logs" "$drive_c/elsewhere"
printf 'keep\n' >"$drive_c/elsewhere/secret"
ln -s "$drive_c/elsewhere" "$drive_c/linked"
ln "$drive_c/elsewhere/secret" "$drive_c/logs/second-name.log"
printf 'theirs\n' >"$drive_c/logs/theirs.log"
chown nobody "$drive_c/logs/theirs.log"
run --install clap --log 'C:\logs\install.log'
run --uninstall clap --log 'C:\logs\install.log'
check "the log is made, then appended to" test "$(grep -c ' CLAP ' "$drive_c/logs/install.log")" = 2
refused() {
    run --install clap --log "$1"
    exits 0 && says "$(cat "$scratch/err")" "cannot write the log.*$2"
}
check "a link on the log's path is not followed" refused 'C:\linked\install.log' ''
check "nothing is made where it leads" test ! -e "$drive_c/elsewhere/install.log"
check "a log file with a second name is refused" refused 'C:\logs\second-name.log' 'has other names'
check "another user's file is refused" refused 'C:\logs\theirs.log' 'not to the user writing the log'
check "and no file that was there changed" \
    test "$(cat "$drive_c/elsewhere/secret" "$drive_c/logs/theirs.log")" = "$(printf 'keep\ntheirs')"
