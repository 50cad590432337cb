# Shared steps of the Windows end-to-end tests: the real td_installer.exe under Wine, on
# the test display with its window manager, driven with real pointer and key events.
# Looking, pointing, clicking and closing are the Linux tests' own steps (e2e.sh).
#
# Each test makes a fresh Wine prefix in its scratch folder: the program's C: drive, its
# ProgramData, plug-in and temporary folders all live there, never in the machine's.

source "$(dirname "${BASH_SOURCE[0]}")/e2e.sh"

wine=${WINE64:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all
# No menu entries or file associations in the user's home, no search for the .NET or
# HTML engines while the prefix is made.
export WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
# Wine makes no file name outside ASCII under the POSIX locale.
export LANG=C.UTF-8

drive_c="$WINEPREFIX/drive_c"
common_files="$drive_c/Program Files/Common Files"
settings_file="$drive_c/ProgramData/Tovin Drift/PluginManagerSettings.txt"
# The Windows default plug-in folders, which the first start names in the settings.
vst3_folder="$common_files/VST3" clap_folder="$common_files/CLAP" aax_folder="$common_files/Avid/Audio/Plug-Ins"
test_name=$(basename "$0" .sh)

# A failing test keeps what the window showed last and what the program said.
cleanup() {
    local status=$?
    if [ "$status" != 0 ]; then
        [ -n "$window" ] && import -window "$window" "$shots/${test_name}_failure.png" 2>/dev/null
        cp "$scratch/app.log" "$shots/${test_name}_output.log" 2>/dev/null
        echo "kept in $shots: ${test_name}_failure.png, ${test_name}_output.log" >&2
    fi
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$scratch"
}

# The prefix, made before the program starts (about 8 s).
make_prefix() {
    timeout 180 "$wine" wineboot -i >"$scratch/wineboot.log" 2>&1 || {
        cat "$scratch/wineboot.log" >&2
        fail "wineboot could not make a prefix"
    }
    mkdir -p "$shots"
}

# The program, started as a user starts it, with its window found.
start_app() {
    [ -d "$drive_c" ] || make_prefix
    xdotool mousemove 0 0   # away from where the window will open
    "$wine" "$app" "$@" >"$scratch/app.log" 2>&1 &
    app_pid=$!
    find_window
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    # The window shows before the program has finished its start under Wine.
    wait_idle || fail "the program did not settle after its start: $(describe_app)"
}

# A Windows path of the prefix's C: drive as a path here.
unix_path() { "$wine" winepath -u "$1" 2>/dev/null; }
