#!/usr/bin/env bash
# Starts or stops the virtual display the tests draw on: an X server with a small
# window manager, as every desktop has one (without it, windows get no close
# message and no resizable frame).
#
#   display.sh start STATE [:N]    start one, on display N or on the first free number from 100
#   display.sh stop STATE          stop the one that start left in STATE
#
# STATE is a folder of the run's own (the build folder's test-display): it holds the
# display's name (STATE/display, read by the tests), the processes' ids and their logs.
# Two runs at once never share a display, and only the processes named in STATE, checked
# to be the very ones that start left there, are ever stopped.
set -u
action=$1 state=$2 requested=${3:-}

# A process's identity: its id and when it started, so that a reused id is never taken for it.
identity() { echo "$1 $(awk '{ print $22 }' "/proc/$1/stat" 2>/dev/null)"; }

# Stops the process that a file in STATE names, if it is still the one recorded there.
stop_recorded() {
    local pid started
    read -r pid started 2>/dev/null <"$state/$1" || return 0
    rm -f "$state/$1"
    [ -n "$pid" ] && [ "$(identity "$pid")" = "$pid $started" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
}

case "$action" in
start)
    # What an earlier run of this build left behind, had it been stopped before its end.
    stop_recorded openbox.pid
    stop_recorded xvfb.pid
    mkdir -p "$state"
    rm -f "$state/display" "$state/number"
    # The first number from 100 that no X server holds (below lie desktops' own, and
    # :0, which a program reaches when DISPLAY is unset), or the one asked for. The
    # server itself takes the number (its socket), so of two runs trying one number at
    # once, one goes on to the next. -nopn: a server that cannot take every socket of its
    # number fails, so that one which another mount namespace's server (its own /tmp, the
    # same abstract socket) holds in part is never taken.
    for number in ${requested:-$(seq 100 199)}; do
        Xvfb ":${number#:}" -screen 0 1600x1200x24 -nolisten tcp -nopn -displayfd 3 \
            3>"$state/number" </dev/null >"$state/xvfb.log" 2>&1 &
        xvfb=$!
        identity "$xvfb" >"$state/xvfb.pid"
        # The server writes its number once it takes connections; 60 s allows for a busy machine.
        for _ in $(seq 600); do
            grep -q '^[0-9][0-9]*$' "$state/number" 2>/dev/null && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        grep -q '^[0-9][0-9]*$' "$state/number" 2>/dev/null && break
        stop_recorded xvfb.pid
    done
    if ! grep -q '^[0-9][0-9]*$' "$state/number" 2>/dev/null; then
        echo "Xvfb did not start${requested:+ on $requested (another X server may hold it)}:"
        cat "$state/xvfb.log"
        exit 1
    fi
    display=":$(cat "$state/number")"
    # The window manager is started again whenever it ends while the display lives
    # (in a full run it has been seen to go, for reasons not yet known); each end is
    # written to its log, which the stop step prints.
    (
        while kill -0 "$xvfb" 2>/dev/null; do
            DISPLAY=$display openbox >>"$state/openbox.log" 2>&1
            echo "openbox ended with status $? at $(date +%T.%N)" >>"$state/openbox.log"
            sleep 0.2
        done
    ) </dev/null >/dev/null 2>&1 &
    identity $! >"$state/openbox.pid"
    # Openbox names itself on the root window early in its start and may drop the name
    # again before it has settled, so the name must still be there a moment later.
    wm_named() {
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window
    }
    for _ in $(seq 600); do
        wm_named && sleep 0.3 && wm_named && break
        sleep 0.1
    done
    if ! wm_named; then
        echo "the window manager did not start:"
        cat "$state/openbox.log"
        exit 1
    fi
    echo "$display" >"$state/display"
    echo "display $display ready"
    ;;
stop)
    grep -h "openbox ended" "$state/openbox.log" 2>/dev/null
    stop_recorded openbox.pid
    stop_recorded xvfb.pid
    rm -f "$state/display" "$state/number"
    ;;
*)
    echo "usage: $0 start|stop STATE [:N]" >&2
    exit 2
    ;;
esac
exit 0
