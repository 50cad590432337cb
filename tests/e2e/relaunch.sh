#!/usr/bin/env bash
# Started without root, the program first asks whether to install for everyone or just
# for this user. For everyone, started through PATH from a folder holding another file
# of the same name, it asks pkexec to start its own file: the one the kernel runs, not the
# name it was started by resolved in the working folder. pkexec is a stand-in that
# records what it was asked, put where the program looks for it, in a private mount
# namespace. A program file that a user other than root could change is not relaunched.
# Just for this user, it installs into the user's own folders and never asks pkexec.
source "$(dirname "$0")/../helpers/e2e.sh"

if [ "$(id -u)" != 0 ] || ! id nobody >/dev/null 2>&1; then
    echo "needs root and the user nobody"
    exit 77
fi
name=$(basename "$app")
program=$(realpath "$app")

chmod 755 "$scratch"
mkdir -m 755 "$scratch/elsewhere" "$scratch/home"
chown nobody "$scratch/home"
printf '#!/bin/sh\n' >"$scratch/elsewhere/$name"
chmod 755 "$scratch/elsewhere/$name"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/asked"\n' "$scratch" >"$scratch/pkexec"
chmod 755 "$scratch/pkexec"
install -m 666 /dev/null "$scratch/asked"

# Runs the program in a folder as nobody, by its bare name through PATH, from the
# folder that holds the other file of that name; a second argument "none" leaves no pkexec
# anywhere the program looks.
start_as_nobody() {
    unshare --mount --propagation private bash -c '
        scratch=$1 folder=$2 name=$3 stand_in=$1/pkexec
        source "$4/machine_locations.sh"
        hide_machine_locations "$scratch"
        [ "$5" = none ] && stand_in=/dev/null
        mount -t tmpfs tmpfs /usr/local/bin
        [ "$stand_in" = /dev/null ] || cp "$stand_in" /usr/local/bin/pkexec
        for existing in /usr/bin/pkexec /bin/pkexec; do
            [ -e "$existing" ] && mount --bind "$stand_in" "$existing"
        done
        cd "$scratch/elsewhere"
        exec runuser -u nobody -- /usr/bin/env -u XAUTHORITY HOME="$scratch/home" \
            PATH="$folder:/usr/bin:/bin" DISPLAY="$DISPLAY" "$name"' _ "$scratch" "$1" "$name" "$helpers" "${2:-}"
}


# Presses a key until a region of the page differs from a screenshot (the focus ring has
# moved onto a choice): a key that reached the window before the framework had handed the
# page the keyboard would be lost on a busy machine, and is sent again. Were the page never
# to take the keyboard, as before it was given the focus, every key would be lost.
key_until_changed() {
    local key=$1 before=$2 top=$3
    for _ in 1 2 3; do
        xdotool key "$key"
        wait_seconds=$((wait_seconds / 3)) comes_to keys region_differs "$before" @ 19 "$top" 442 56 && return 0
    done
    return 1
}

# Chooses on the choice page from the keyboard alone, as soon as the window manager has
# given the page's window the focus, with no click first: Tab reaches EVERYONE (its face
# from y 106), a second Tab JUST ME (from y 269), Return chooses.
choose_by_keys() {
    local fresh tabbed
    find_choice
    active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
    within active || true   # the keys below are sent again where the focus came late
    fresh=$(settled choice_page) || fail "the choice page's paint never settled"
    key_until_changed Tab "$fresh" 106 || fail "Tab on the freshly opened choice page reached no choice"
    if [ "$1" = just_me ]; then
        tabbed=$(settled choice_page_tabbed) || fail "the tabbed choice page's paint never settled"
        key_until_changed Tab "$tabbed" 269 || fail "a second Tab did not reach JUST ME"
    fi
    xdotool key Return
}

# The notice's line of words once it shows (the band below its icon), in black and white.
has_words() {
    convert "$1" -crop 156x30+222+350 +repage -colorspace gray -threshold 50% "$2" \
        && [ "$(convert "$2" -format '%[fx:mean>0.02]' info:)" = 1 ]
}
notice_words() {
    saw "the notice shows its words ($1)" has_words @ "$scratch/$1-words.png"
    words="$scratch/$1-words.png"
}

# Two renderings of the notice's words agree: as wide, and nearly every lit pixel the same
# (the notice fades, so the edges of its strokes may differ a little).
same_words() {
    local width_a width_b lit differing
    width_a=$(convert "$1" -trim -format '%w' info:)
    width_b=$(convert "$2" -trim -format '%w' info:)
    lit=$(convert "$1" -format '%[fx:int(mean*w*h)]' info:)
    differing=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    echo "  widths $width_a and $width_b, $differing of $lit lit pixels differ"
    [ "$((width_a - width_b))" -le 3 ] && [ "$((width_b - width_a))" -le 3 ] && [ "${differing%%.*}" -le "$((lit / 5))" ]
}

# Starts the program as nobody in the background and makes a choice; the status lands in $status.
start_and_choose() {
    start_as_nobody "$1" >"$scratch/out.log" 2>&1 & app_pid=$!
    if [ "$2" = keys ]; then choose_by_keys everyone; else choose "$2"; fi
    status=0
    timeout $((2 * wait_seconds)) tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
    wait "$app_pid" || status=$?
    app_pid=
}

start_and_choose "$(dirname "$program")" keys
check "Tab then Return on the freshly opened choice page chose EVERYONE" test -s "$scratch/asked"
[ -s "$scratch/asked" ] || { echo "  the program said:"; cat "$scratch/out.log"; }
expected=$(printf '%s\n' /usr/bin/env "DISPLAY=$DISPLAY" "XAUTHORITY=$scratch/home/.Xauthority" "$program")
check "pkexec is asked to run this program's file through /usr/bin/env, with the user's ~/.Xauthority" \
    diff <(echo "$expected") "$scratch/asked"
check "the relaunched process's status is the program's" test "$status" = 0

# Chooses EVERYONE where the rights cannot be had: the choice page stays open and says why
# (below the choices, where the fresh page is empty), and standard error says it too.
choose_refused() {
    start_as_nobody "$1" "${4:-}" >"$scratch/out.log" 2>&1 & app_pid=$!
    choose "$everyone"
    check "$2: standard error says why" within grep -q "$3" "$scratch/out.log"
    check "$2: the choice page stays open" test "$(window_size)" = 480x480
    changes "$2: the page shows the reason below the choices" "$shots/choice_page.png" 40 413 400 40
    check "$2: pkexec was not asked" test ! -s "$scratch/asked"
    screenshot "choice_page_refused" >/dev/null
    close_window
    check "$2: closing the page ends the program with status 0" test "$exit_status" = 0
    app_pid=
}

# The same file, reached through a folder that anyone may write.
: >"$scratch/asked"
mkdir -m 777 "$scratch/open"
ln "$program" "$scratch/open/$name"
choose_refused "$scratch/open" "a program file that others could change" "a user other than root could change it"

# No pkexec at all: nothing can ask for the rights.
choose_refused "$(dirname "$program")" "without pkexec" "pkexec, which asks for them, is not installed" none

# Just for this user: the main screen works on the user's own folders, without pkexec.
: >"$scratch/asked"
start_as_nobody "$(dirname "$program")" >"$scratch/app.log" 2>&1 & app_pid=$!
choose_by_keys just_me
check "Tab, Tab and Return chose JUST ME: the main screen opens" window_of_size 600x600
settled per_user_screen >/dev/null || fail "the per-user screen's paint never settled"
click_at 150 270   # the AAX row, which has no folder here
click_at 150 210   # VST3 row
watch_window per_user_notice
click_at 546 471   # INSTALL
notice_words per_user_notice
user_words=$words
bundle="$scratch/home/.vst3/Glass Tundra Lights.vst3"
check "the VST3 bundle lands in the user's own folder" \
    eventually test -f "$bundle/Contents/x86_64-win/Glass Tundra Lights.vst3"
check "owned by the user" test "$(stat -c %U "$bundle")" = nobody
check "the user's settings file is made" test -f "$scratch/home/.config/Tovin Drift/PluginManagerSettings.txt"
check "pkexec was never asked" test ! -s "$scratch/asked"
close_window
check "and the program ends with status 0" test "$exit_status" = 0

# The same notice, machine-wide, started as root: the per-user one reads the same words in
# the same face, in full. Had the click on the AAX row selected it, the pass would have
# failed for AAX and the notice would say so.
start_app
click_at 150 210   # VST3 row
watch_window machine_notice
click_at 546 471   # INSTALL
notice_words machine_notice
machine_words=$words
check "after JUST ME the notice reads in full, in the face of the machine-wide one, and AAX was never selected" \
    same_words "$user_words" "$machine_words"
close_window
