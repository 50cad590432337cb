# Shared steps of the end-to-end tests: the real program in a real window on the
# test display, driven with real pointer and key events.
#
# The program runs as root in a private mount namespace with an empty tmpfs over
# /opt (where it keeps the shared settings file) and every other place on the machine
# it may write hidden (see machine_locations.sh), the window's log folder in
# /var/log bound to this test's "$scratch/log", and a settings file that points the three
# plug-in folders into this test's scratch folder, so the machine's real folders are
# never touched.

set -euo pipefail
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$helpers/machine_locations.sh"

app=$1
scratch=$(mktemp -d /tmp/plugin-manager-e2e.XXXXXX)
plugins="$scratch/plugins"
# The three plug-in folders the settings name (wine.sh names the Windows ones).
vst3_folder="$plugins/VST3" clap_folder="$plugins/CLAP" aax_folder="$plugins/AAX"
# Each script's screenshots and, when it fails, what shows why, in a folder of its own.
shots="${TEST_ARTEFACT_DIR:-$scratch}/$(basename "$0" .sh)"
rm -rf "$shots"
mkdir -p "$plugins" "$shots"
app_pid=
window=
watcher=

# How long a check waits for the state it checks, in seconds: a bound of the test's own,
# far beyond what the program needs, so that only a state that never comes fails.
wait_seconds=30

# The display this run's fixture started (see display.sh) names itself in the build folder.
if [ -n "${TEST_DISPLAY_STATE:-}" ]; then
    DISPLAY=$(cat "$TEST_DISPLAY_STATE/display") || { echo "no display started in $TEST_DISPLAY_STATE" >&2; exit 1; }
    export DISPLAY
fi

# Keeps what shows why a check failed: the window (or the whole screen) as it is now and
# everything the program said.
keep_evidence() {
    if [ -n "$window" ] && import -window "$window" "$shots/failed.png" 2>/dev/null; then :
    else import -window root "$shots/failed.png" 2>/dev/null || true; fi
    for log in app.log out.log; do
        [ -f "$scratch/$log" ] && cp "$scratch/$log" "$shots/$log"
    done
    cp -r "$scratch/log" "$shots/window-log" 2>/dev/null || true
    echo "  kept in $shots: the screen at the failure (failed.png) and the program's output" >&2
    for log in app.log out.log; do
        [ -s "$shots/$log" ] && { echo "  the program's $log ends:" >&2; tail -n 20 "$shots/$log" >&2; }
    done
    return 0
}

fail() { echo "FAILED: $*" >&2; keep_evidence; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; echo "ok: $what"; }

# Runs a command again and again until it succeeds or wait_seconds have passed; its
# output of the last try is shown.
within() {
    local end=$((SECONDS + wait_seconds))
    until "$@" 2>/dev/null; do
        [ "$SECONDS" -lt "$end" ] || { "$@"; return; }
        sleep 0.1
    done
}

cleanup() {
    stop_watching
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

write_settings() {
    cat >"$scratch/settings.txt" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Plugin_Manager_Settings CLAP_Path="$plugins/CLAP" VST3_Path="$plugins/VST3" AAX_Path="$plugins/AAX"/>
XML
}

start_app() {
    [ -f "$scratch/settings.txt" ] || write_settings
    xdotool mousemove 0 0   # away from where the window will open
    mkdir -p "$scratch/log"
    unshare --mount --propagation private bash -c '
        source "$3/machine_locations.sh"
        hide_machine_locations "$1"
        mkdir -p "/opt/Tovin Drift"
        cp "$1/settings.txt" "/opt/Tovin Drift/PluginManagerSettings.txt"
        mkdir -p /var/log/tovin-drift
        mount --bind "$1/log" /var/log/tovin-drift
        exec "$2"' _ "$scratch" "$app" "$helpers" >"$scratch/app.log" 2>&1 &
    app_pid=$!
    find_window
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    settled start >/dev/null || fail "the window's first paint never settled"
}

# Finds this test's window (one from the test before may still be going away).
# The search walks every window of the display, and this xdotool ends with a
# BadWindow error when another test's window goes away during the walk, so a
# failed walk is simply tried again.
find_window() {
    local end=$((SECONDS + 2 * wait_seconds))
    while [ "$SECONDS" -lt "$end" ]; do
        window=$(xdotool search --onlyvisible --pid "$app_pid" --name '^td_installer$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && return 0
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "no window named td_installer"
}

# The choice page's window, and a click on one of its two choices (its content is
# 480 px square: EVERYONE across 22 to 34 hundredths of it, JUST ME across 56 to 68).
find_choice() {
    local end=$((SECONDS + 2 * wait_seconds))
    while [ "$SECONDS" -lt "$end" ]; do
        window=$(xdotool search --onlyvisible --name '^td_installer$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && [ "$(window_size 2>/dev/null)" = 480x480 ] && return 0
        sleep 0.1
    done
    fail "no choice page within $((2 * wait_seconds)) s"
}
choose() {
    find_choice
    settled choice_page >/dev/null || fail "the choice page's paint never settled"
    click_at 240 "$1"
}
everyone=134 just_me=298

# Takes the program's window whose content area has a size, waiting for it to open:
# another of its windows (the choice page) may still be there meanwhile.
window_of_size() {
    local found end=$((SECONDS + 2 * wait_seconds))
    while [ "$SECONDS" -lt "$end" ]; do
        for found in $(xdotool search --onlyvisible --name '^td_installer$' 2>/dev/null); do
            window=$found
            [ "$(window_size 2>/dev/null)" = "$1" ] && return 0
        done
        sleep 0.1
    done
    echo "  no window of the program's has a content area of $1" >&2
    return 1
}

# Runs a check again until it holds, while the program catches up (a file it writes, a
# line in its log); the old name of within.
eventually() { within "$@"; }

# Width and height of the window's content area.
window_size() {
    xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# Waits for the content area to reach a size.
size_is() {
    [ "$(window_size)" = "$1" ] && return 0
    echo "  the content area is $(window_size)" >&2
    return 1
}
size_becomes() { within size_is "$1"; }

# Moves the real pointer to a point of the content area (pixels from its top left).
point_at() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.3; }
click_at() { point_at "$1" "$2"; xdotool click 1; sleep 0.4; }

# A screenshot of the window, its path printed; none where the window has gone.
screenshot() {
    rm -f "$shots/$1.png"
    import -window "$window" "$shots/$1.png" 2>/dev/null || echo "  no screenshot of window $window" >&2
    echo "$shots/$1.png"
}

# The colour of one pixel of a screenshot, as "r,g,b".
pixel() {
    convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# True when pixel x,y of a screenshot is within 6 of r,g,b in every channel.
pixel_is() {
    local actual expected=$4
    actual=$(pixel "$1" "$2" "$3")
    python3 - "$actual" "$expected" <<'PY' || { echo "  pixel $2,$3 is $actual, expected $expected" >&2; return 1; }
import sys
a = [int(v) for v in sys.argv[1].split(",")]
e = [int(v) for v in sys.argv[2].split(",")]
sys.exit(0 if all(abs(x - y) <= 6 for x, y in zip(a, e)) else 1)
PY
}

# A digest of the rectangle x,y,w,h of a screenshot; fails when there is no such picture.
region_digest() { convert "$1" -crop "$4x$5+$2+$3" rgb:- | md5sum; }

# True when two screenshots differ inside the rectangle x,y,w,h; false, too, when either
# cannot be read.
region_differs() {
    local a b
    a=$(region_digest "$1" "$3" "$4" "$5" "$6") && b=$(region_digest "$2" "$3" "$4" "$5" "$6") || return 2
    [ "$a" != "$b" ]
}

region_same() {
    local a b
    a=$(region_digest "$1" "$3" "$4" "$5" "$6") && b=$(region_digest "$2" "$3" "$4" "$5" "$6") || return 2
    [ "$a" = "$b" ]
}

# The one way a script checks what the window shows: it takes screenshots until the
# check holds of one, for up to wait_seconds.
#   comes_to NAME CHECK ARGS...
# runs CHECK ARGS... with each @ among ARGS replaced by a fresh screenshot, saved as
# NAME.png, and says whether it came to hold; the last screenshot is left in $shot, for
# later checks to compare with, and the check's own words on it in $why.
comes_to() {
    local name=$1 arg end=$((SECONDS + wait_seconds))
    shift
    local -a command
    while :; do
        shot=$(screenshot "$name")
        command=()
        for arg in "$@"; do
            [ "$arg" = @ ] && command+=("$shot") || command+=("$arg")
        done
        why=$("${command[@]}" 2>&1) && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# The same as a check: shows WHAT NAME CHECK ARGS... fails with the last screenshot kept.
shows() {
    local what=$1
    shift
    comes_to "$@" && { echo "ok: $what"; return 0; }
    [ -z "$why" ] || echo "$why" >&2
    fail "$what (after $wait_seconds s; the last look is $shot)"
}

# Checks that a region of the window comes to differ from an earlier screenshot.
changes() {
    local what=$1 before=$2 x=$3 y=$4 w=$5 h=$6
    shows "$what" changes region_differs "$before" @ "$x" "$y" "$w" "$h"
}

# Checks that a pixel of the window comes to show a colour: a busy machine may take a
# while to repaint.
see() {
    local what=$1 x=$2 y=$3 colour=$4
    shows "$what" see pixel_is @ "$x" "$y" "$colour"
}

# For what shows only briefly (the notice fades away within 3 s of a pass): frames of the
# window are taken from just before the action, one after another at a raised priority, so
# that a busy machine, slow to check them, still has them. watch_window NAME starts it; saw WHAT
# CHECK ARGS... checks the frames in order, each @ among ARGS being one, and stops the
# watch once one shows the state; the frame it held of is left in $shot. Both run in
# the script's own shell, not in a $(...), which could not end the watch.
watch_window() {
    watch_name=$1 watch_frames="$shots/$1-frames"
    rm -rf "$watch_frames"
    mkdir -p "$watch_frames"
    (
        end=$((SECONDS + wait_seconds)) frame=0
        while [ "$SECONDS" -lt "$end" ] && [ ! -e "$watch_frames/stop" ]; do
            frame=$((frame + 1))
            import -window "$window" "$watch_frames/$(printf %05d "$frame").miff" 2>/dev/null || true
            touch "$watch_frames/$(printf %05d "$frame").done"
        done
    ) &
    watcher=$!
    renice -n -10 -p "$watcher" >/dev/null 2>&1 || true
}
saw() {
    local what=$1 arg frame next=1
    shift
    local -a command
    while :; do
        frame="$watch_frames/$(printf %05d "$next")"
        if [ -e "$frame.done" ]; then
            next=$((next + 1))
            shot="$shots/$watch_name.png"
            convert "$frame.miff" "$shot" 2>/dev/null || continue
            rm -f "$frame.miff"
            command=()
            for arg in "$@"; do
                [ "$arg" = @ ] && command+=("$shot") || command+=("$arg")
            done
            if why=$("${command[@]}" 2>&1); then
                stop_watching
                echo "ok: $what"
                return 0
            fi
        elif kill -0 "$watcher" 2>/dev/null; then
            sleep 0.05
        else
            break
        fi
    done
    stop_watching
    [ -z "$why" ] || echo "$why" >&2
    fail "$what (in none of $((next - 1)) frames over $wait_seconds s; the last is $shot)"
}

# Ends the watch, and the screenshot it may be taking, before the window can go away
# under it (a screenshot of a window that goes away can keep the display grabbed).
stop_watching() {
    [ -n "$watcher" ] || return 0
    touch "$watch_frames/stop"
    pkill -P "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    watcher=
    rm -rf "$watch_frames"
}

# True when pixel x,y of a screenshot is no brighter than r,g,b in any channel: a box
# darker than the screen behind it, while it fades too. The notice's box is one.
pixel_at_most() {
    local actual
    actual=$(pixel "$1" "$2" "$3")
    python3 - "$actual" "$4" <<'PY' || { echo "  pixel $2,$3 is $actual, expected at most $4" >&2; return 1; }
import sys
a = [int(v) for v in sys.argv[1].split(",")]
e = [int(v) for v in sys.argv[2].split(",")]
sys.exit(0 if all(x <= y for x, y in zip(a, e)) else 1)
PY
}
notice_box=(pixel_at_most @ 350 350 11,11,11)

# A screenshot of the window once its picture holds still (two looks a moment apart
# agree), as the base of a later comparison: the program has painted what the last
# event asked for. Prints its path; fails when the picture never holds still.
settled() {
    local name=$1 last now end=$((SECONDS + wait_seconds))
    last=$(screenshot "$name")
    while [ "$SECONDS" -lt "$end" ]; do
        sleep 0.2
        now=$(screenshot "$name-again")
        [ -s "$last" ] && [ -s "$now" ] && cmp -s <(convert "$last" rgb:-) <(convert "$now" rgb:-) \
            && { rm -f "$now"; echo "$last"; return 0; }
        mv "$now" "$last"
    done
    echo "  the window's picture kept changing for $wait_seconds s" >&2
    return 1
}

# CPU time the program has used so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat" 2>/dev/null; }

# Waits (up to 30 s) until the program has used no CPU for half a second: it has
# handled every event so far, painted, and finished any fade, so a key now reaches a
# program that waits for it.
wait_idle() {
    local last now quiet=0
    last=$(cpu_ticks) || return 1
    for _ in $(seq 300); do
        sleep 0.1
        now=$(cpu_ticks) || return 1
        if [ "$now" = "$last" ]; then
            quiet=$((quiet + 1))
            [ "$quiet" -ge 5 ] && return 0
        else
            quiet=0
        fi
        last=$now
    done
    return 1
}

# Moves the real pointer onto the title bar that the window manager draws above the content.
point_at_title_bar() {
    local left top
    eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "left=" $4 } /Absolute upper-left Y/ { print "top=" $4 }')"
    xdotool mousemove $((left + 100)) $((top - 8))
}

# Gives the window the keyboard focus, which openbox's Alt+F4 acts on: asked for through
# the window manager, and where that does not take, as a user does, by a click on the
# title bar.
focus_window() {
    for attempt in $(seq 50); do
        timeout 2 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && return 0
        [ $((attempt % 10)) = 0 ] && point_at_title_bar && xdotool click 1
        sleep 0.1
    done
    return 1
}

# What the program and its window were doing, for a failure message.
describe_app() {
    local stat wm="not running"
    local loop
    read -r loop _ 2>/dev/null <"${TEST_DISPLAY_STATE:-/nonexistent}/openbox.pid" \
        && pgrep -P "$loop" -x openbox >/dev/null && wm=running
    stat=$(cat "/proc/$app_pid/stat" 2>/dev/null) || { echo "the process has ended (the window manager is $wm)"; return; }
    echo "the process is in state $(awk '{ print $3 }' <<<"$stat") with $(cpu_ticks) ticks of CPU used," \
        "waiting in $(cat "/proc/$app_pid/wchan" 2>/dev/null || echo '?');" \
        "its window is $(xwininfo -id "$window" 2>/dev/null | awk '/Map State:/ { print $3 }' || echo gone)" \
        "at $(window_size 2>/dev/null), and the focused window is $(xdotool getactivewindow 2>/dev/null || echo none)" \
        "(the program's is $window), the window manager is $wm; its last output: $(tail -n 3 "$scratch/app.log" | tr '\n' ' ')"
}

# Closes the window as a user does and leaves the process's exit status in exit_status.
close_window() {
    wait_idle || fail "the program was still busy before closing: $(describe_app)"
    focus_window || fail "the window did not take the focus for Alt+F4: $(describe_app)"
    xdotool key alt+F4
    exit_status=0
    timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the process did not end within 20 s of Alt+F4: $(describe_app)"
    wait "$app_pid" || exit_status=$?
    app_pid=
}
